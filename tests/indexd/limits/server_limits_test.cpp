// How the ports share the process's descriptors: the users first, the web
// port sure of a floor and taking what is left up to its ceiling.

#include "indexd/limits/server_limits.h"

#include <gtest/gtest.h>

#include "indexd/core/server_config.h"

namespace {

struct Case {
    const char* name;
    size_t maxUsers, descriptors;
    size_t sessions, web;  // what each port may hold
};

class DescriptorShares : public testing::TestWithParam<Case> {};

TEST_P(DescriptorShares, FitTheUsersFirstAndTheWebPortInWhatIsLeft) {
    const Case& c = GetParam();
    ServerConfig config;
    config.maxUsers = c.maxUsers;
    const ConnectionLimits l = FitConnectionLimits(config, c.descriptors);
    EXPECT_EQ(l.sessions, c.sessions);
    EXPECT_EQ(l.searches, c.sessions);
    EXPECT_EQ(l.web, c.web);
    EXPECT_LE(l.sessions + l.searches + l.web + l.probes + kOwnDescriptors, c.descriptors);
    EXPECT_EQ(l.shortfall.empty(), l.sessions >= c.maxUsers) << l.shortfall;
}

INSTANTIATE_TEST_SUITE_P(Cases, DescriptorShares,
                         testing::Values(
                             // 10,000 users at 20,000 descriptors: the users take all but the web
                             // port's floor and the probes (64).
                             Case{"TenThousandUsersAtTwentyThousand", 10000, 20000, (20000 - 64 - 256 - 64) / 2, 256},
                             // Plenty of descriptors: every user and a part more, the web port its 4096.
                             Case{"PlentyOfDescriptors", 500, 1 << 20, 500 + 62, 4096},
                             // Between: the web port takes what the users leave.
                             Case{"TheWebPortTakesTheRest", 1000, 6000, 1000 + 125, 6000 - 64 - 64 - 2 * 1125}),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
