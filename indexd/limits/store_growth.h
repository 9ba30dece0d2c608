#pragma once
// What may add to the database: new accounts from one address (a few an
// hour) and, past the database's size budget, neither new accounts nor new
// requests. A refusal here puts the client off with a reason for the log;
// it never tells a user that a password is wrong. Holds only its settings:
// called with the store wherever the store is reached (maybe another thread).

#include <cstdint>
#include <string>

class Store;

class StoreGrowth {
public:
    static constexpr int64_t kRegistrationWindow = 3600;  // seconds

    StoreGrowth(uint64_t budgetBytes, size_t registrationsPerHour)
        : budgetBytes_(budgetBytes), registrationsPerHour_(registrationsPerHour) {}

    // Why a new account from `address` cannot be made now; empty when it can.
    std::string registrationPutOff(Store& store, const std::string& address, int64_t now) const;
    // Counts a new account against its address.
    void registered(Store& store, const std::string& address, int64_t now) const;
    // Why a new request cannot be stored now; empty when it can.
    std::string requestPutOff(Store& store) const;
    // Forgets registrations older than the window.
    void forgetOld(Store& store, int64_t now) const;

private:
    std::string overBudget(Store& store) const;

    uint64_t budgetBytes_;
    size_t registrationsPerHour_;
};
