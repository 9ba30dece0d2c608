#include "indexd/limits/known_addresses.h"

#include "indexd/store/store.h"

bool KnownAddresses::Known(Store& store, const std::string& name, const std::string& address, int64_t now) {
    return store.loggedInFrom(name, address, now - kMemory);
}

void KnownAddresses::LoggedIn(Store& store, const std::string& name, const std::string& address, int64_t now) {
    store.rememberLogin(name, address, now);
}

void KnownAddresses::ForgetOld(Store& store, int64_t now) {
    store.forgetLoginsBefore(now - kMemory);
}
