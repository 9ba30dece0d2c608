#include "protocol/str_args.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Fields(const StrArgs& a) {
    std::vector<std::string> out;
    for (int i = 0; i < a.count; ++i) out.emplace_back(a.field(i));
    return out;
}

struct SplitCase {
    const char* text;
    const char* separators;
    std::vector<std::string> fields;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }


class StrArgsSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(StrArgsSplit, GivesTheFieldsBetweenRunsOfSeparators) {
    const SplitCase& c = GetParam();
    StrArgs args(c.text, c.separators);
    EXPECT_EQ(Fields(args), c.fields);
    EXPECT_EQ(args.field(args.count), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, StrArgsSplit,
                         ::testing::Values(SplitCase{"201 Welcome", " ", {"201", "Welcome"}},
                                           SplitCase{"10:20:30", ":", {"10", "20", "30"}},
                                           SplitCase{"10::30", ":", {"10", "30"}},
                                           SplitCase{"a||b", "|", {"a", "b"}},
                                           SplitCase{"|a|", "|", {"a"}},
                                           SplitCase{"|||", "|", {}},
                                           SplitCase{"", "|", {}},
                                           SplitCase{"a:b c", ": ", {"a", "b", "c"}},
                                           SplitCase{"abc", "|", {"abc"}}));

TEST(StrArgs, KeepsOnlyTheFirst2500Fields) {
    std::string text;
    for (int i = 0; i < 2600; ++i) text += "w" + std::to_string(i) + " ";
    StrArgs args(text, " ");
    EXPECT_EQ(args.count, 2500);
    EXPECT_STREQ(args.field(2499), "w2499");
    EXPECT_EQ(args.field(2500), nullptr);
}

TEST(StrArgs, FieldsOfTwoSplittersAreIndependent) {
    StrArgs a("x|y", "|");
    StrArgs b("1:2:3", ":");
    EXPECT_STREQ(a.field(1), "y");
    EXPECT_STREQ(b.field(2), "3");
    EXPECT_EQ(a.field(-1), nullptr);
}

}  // namespace
