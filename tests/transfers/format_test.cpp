// Sizes, speeds, times and names as the transfer lists show and use them.

#include <gtest/gtest.h>

#include "transfers/format_size.h"
#include "transfers/transfer_names.h"
#include "transfers/transfer_row.h"

namespace {

TEST(FormatSize, Table) {
    struct Case {
        int64_t count;
        bool fraction;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{512, false, "512"},
                                           {512, true, "512"},
                                           {0, true, "0"},
                                           {1023, true, "1023"},
                                           {1024, false, "1 KB"},
                                           {1024, true, "1.00 KB"},
                                           {1025, true, "1.00 KB"},
                                           {1536, false, "1 KB"},
                                           {1536, true, "1.50 KB"},
                                           {1034, true, "1.00 KB"},
                                           {1035, true, "1.01 KB"},
                                           {4000000, false, "3906 KB"},
                                           {4000000, true, "3906.25 KB"},
                                           {5000000000LL, false, "4882812 KB"}})
        EXPECT_EQ(FormatSize(c.count, c.fraction), c.text) << c.count << " " << c.fraction;
}

// One progress event as the row shows it.
TListItem Shown(int64_t count, int64_t firstCount, int64_t tenths, int64_t size) {
    TListView list;
    list.Add(NewTransferRow(0, "jonas", "song.mp3", size));
    ShowTransferProgress(list, 0, count, firstCount, tenths, size);
    return list.Item(0);
}

TEST(TransferProgress, SpeedTimeAndPerCent) {
    struct Case {
        int64_t count, firstCount, tenths, size;
        const char *received, *percent, *time, *speed;
    };
    for (const Case& c : std::vector<Case>{
             {1500, 1000, 10, 4000, "1 KB", "37", "00:00:01", "500/s"},
             {1000 + 2048 * 3, 1000, 35, 100000, "6 KB", "7", "00:00:03", "2.00 KB/s"},
             {5000, 1000, 9, 10000, "4 KB", "50", "00:00:00", "0/s"},  // first second
             {5000, 0, 100, 10000, "4 KB", "50", "00:00:10", "0/s"},   // first event
             {0, 0, 0, 0, "0", "0", "00:00:00", "0/s"},                // size 0
             {123, 0, 36000 * 2 + 600 * 3 + 45, 0, "123", "0", "02:03:04", "0/s"},
             {4000000, 1, 10, 4000000, "3906 KB", "100", "00:00:01", "3906.24 KB/s"},
             {3000000000LL, 1, 10, 3000000000LL, "2929687 KB", "100", "00:00:01", "2929687.49 KB/s"},
         }) {
        const TListItem row = Shown(c.count, c.firstCount, c.tenths, c.size);
        EXPECT_EQ(row.subItem(3), c.received) << c.count;
        EXPECT_EQ(row.subItem(4), c.percent) << c.count;
        EXPECT_EQ(row.subItem(5), c.time) << c.tenths;
        EXPECT_EQ(row.subItem(6), c.speed) << c.count;
        EXPECT_EQ(row.subItem(7), "Connecting");  // progress leaves the state alone
        EXPECT_EQ(row.imageIndex, 5);
    }
}

TEST(TransferNames, QuotesAndSafety) {
    EXPECT_EQ(RemoteName("a\"b\".mp3"), "a'b'.mp3");
    EXPECT_EQ(LocalName("a\"b\".mp3"), "a~b~.mp3");
    for (const char* ok : {"song.mp3", "..a.mp3", "a..mp3", "x\\y.mp3", "\"..\"", "...", " "})
        EXPECT_TRUE(IsSafeFileName(ok)) << ok;
    for (const std::string& bad : {std::string(), std::string("."), std::string(".."), std::string("a/b"),
                                   std::string("/"), std::string("x\0", 2), std::string("a\rb"), std::string("a\n")})
        EXPECT_FALSE(IsSafeFileName(bad)) << bad;
    EXPECT_EQ(ParseSize("0"), 0);
    EXPECT_EQ(ParseSize("4000000"), 4000000);
    EXPECT_EQ(ParseSize("9223372036854775807"), INT64_MAX);
    for (const char* bad : {"", "abc", "12a", "-5", "+5", " 5", "1.5", "9223372036854775808"})
        EXPECT_FALSE(ParseSize(bad).has_value()) << bad;
}

}  // namespace
