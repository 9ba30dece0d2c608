// The arguments of a translated text go in byte for byte, in one pass.

#include <gtest/gtest.h>

#include "platform/user_text.h"

namespace {

struct FillCase {
    const char* pattern;
    std::initializer_list<std::string> args;
    const char* expected;
};

TEST(FillArgs, PutsEachArgumentWhereItsNumberStands) {
    const FillCase cases[] = {
        {"Viso siulomu bylu: %1", {"12"}, "Viso siulomu bylu: 12"},
        {"Mp3 sarasas ( %1 / %2 ) nusiustas.", {"3", "40"}, "Mp3 sarasas ( 3 / 40 ) nusiustas."},
        {"%2 before %1", {"one", "two"}, "two before one"},
        // An argument's own "%2" is not filled in again.
        {"%1 and %2", {"50%2", "x"}, "50%2 and x"},
        // Bytes that are no UTF-8 (a Windows-1257 name) stay as they are.
        {"Searching in: %1", {"C:/\xd0" "ok"}, "Searching in: C:/\xd0" "ok"},
        // A number without its argument, and a lone "%", stay.
        {"100% of %3", {"a"}, "100% of %3"},
        {"%", {}, "%"},
    };
    for (const FillCase& c : cases) EXPECT_EQ(FillArgs(c.pattern, c.args), c.expected) << c.pattern;
}

TEST(Translate, WithoutATranslationGivesTheSourceText) {
    EXPECT_EQ(Translate("TMainForm", "Atsisiusti"), "Atsisiusti");
}

}  // namespace
