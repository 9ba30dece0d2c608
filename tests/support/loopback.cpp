#include "support/loopback.h"

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

std::string TestLoopbackAddress(int salt) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string key = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
    if (info && info->value_param()) key += info->value_param();
    // The process id keeps two runs of the same test (two build trees) apart.
    key += "#" + std::to_string(salt) + "@" + std::to_string(::getpid());
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : key) h = (h ^ c) * 16777619u;
    const unsigned a = 1 + (h >> 16) % 254, b = (h >> 8) & 0xFF, c = 2 + (h & 0xFF) % 252;
    return "127." + std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c);
}
