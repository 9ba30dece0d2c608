// A table that grows and shrinks reads zero in every record it adds,
// whether the record's room held a value before or was never touched.

#include "indexd/memory/mapped_table.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(MappedTable, RecordsAddedByResizingReadZeroWhateverTheirRoomHeldBefore) {
    MappedTable<uint64_t> table;
    auto fill = [&](size_t from, size_t to, uint64_t value) {
        for (size_t i = from; i < to; ++i) table[i] = value + i;
    };
    auto zeroFrom = [&](size_t from) {
        for (size_t i = from; i < table.size(); ++i)
            if (table[i] != 0) return i;
        return table.size();
    };
    for (size_t i = 0; i < 1000; ++i) table.push_back(i + 1);
    table.resize(10);  // room kept: 990 records hold old values
    table.resize(5000);
    EXPECT_EQ(table[9], 10u);
    EXPECT_EQ(zeroFrom(10), table.size());
    fill(0, 5000, 7);
    // Most of the room given back, then taken again: the old values are gone either way.
    table.resize(100);
    for (int i = 0; i < 3; ++i) table.push_back(1);
    table.resize(size_t(1) << 20);
    EXPECT_EQ(table[102], 1u);
    EXPECT_EQ(zeroFrom(103), table.size());
    fill(0, table.size(), 3);
    table.resize(0);
    table.resize(size_t(3) << 20);
    EXPECT_EQ(zeroFrom(0), table.size());
}

}  // namespace
