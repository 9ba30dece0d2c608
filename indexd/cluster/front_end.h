#pragma once
// A front end of the network as its lease row gives it.

#include <chrono>
#include <string>

struct FrontEnd {
    std::string id;                   // its name in the network
    std::string name, city, address;  // as the server index lists it
    std::string linkHost;
    int linkPort = 0;
    size_t users = 0;
    std::chrono::steady_clock::time_point leaseUntil;
};
