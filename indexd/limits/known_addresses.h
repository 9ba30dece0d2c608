#pragma once
// The addresses each name logged in from, kept with the accounts (a restart
// keeps them) for a month since the last login from each, so a roaming
// user's addresses are known while a flood of guesses for the name goes on.
// Called with the store wherever the store is reached (maybe another thread).

#include <cstdint>
#include <string>

class Store;

struct KnownAddresses {
    static constexpr int64_t kMemory = 30 * 86400;  // seconds

    static bool Known(Store& store, const std::string& name, const std::string& address, int64_t now);
    static void LoggedIn(Store& store, const std::string& name, const std::string& address, int64_t now);
    static void ForgetOld(Store& store, int64_t now);
};
