#include "indexd/limits/store_growth.h"

#include "indexd/store/store.h"

std::string StoreGrowth::overBudget(Store& store) const {
    const uint64_t used = store.storedBytes();
    if (used < budgetBytes_) return {};
    return "the database holds " + std::to_string(used >> 20) + " MiB, its budget is " +
           std::to_string(budgetBytes_ >> 20) + " MiB";
}

std::string StoreGrowth::registrationPutOff(Store& store, const std::string& address, int64_t now) const {
    if (std::string why = overBudget(store); !why.empty()) return why;
    const size_t recent = store.registrationsFrom(address, now - kRegistrationWindow);
    if (recent >= registrationsPerHour_)
        return std::to_string(recent) + " new accounts from " + address + " within the hour";
    return {};
}

void StoreGrowth::registered(Store& store, const std::string& address, int64_t now) const {
    store.noteRegistration(address, now);
}

std::string StoreGrowth::requestPutOff(Store& store) const {
    return overBudget(store);
}

void StoreGrowth::forgetOld(Store& store, int64_t now) const {
    store.forgetRegistrationsBefore(now - kRegistrationWindow);
}
