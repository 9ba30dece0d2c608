// Order of the shared-file list: by one column, always ascending, as text.

#include <algorithm>
#include <string_view>

#include "app/main_form.h"

namespace {

constexpr int kSortMark = 2;

unsigned char FoldAscii(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

// Only a to z lose their case; every other byte counts by its value, and a
// text that begins a longer one comes first. Numbers sort as text.
int CompareTextAscii(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = FoldAscii(a[i]), cb = FoldAscii(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace

int TMainForm::MyMp3FilesCompare(const TListItem& a, const TListItem& b) const {
    if (sortColumn == 0) return CompareTextAscii(a.caption, b.caption);
    return CompareTextAscii(a.subItem(sortColumn - 1), b.subItem(sortColumn - 1));
}

void TMainForm::MyMp3FilesColumnClick(int column) {
    if (column < 0 || column >= static_cast<int>(MyMp3Files.Columns().size())) return;
    sortColumn = column;
    MyMp3Files.Sort([this](const TListItem& a, const TListItem& b) { return MyMp3FilesCompare(a, b) < 0; });
    myMp3Unsorted = false;
    if (MyMp3Files.Columns()[column].imageIndex < 0) MyMp3Files.setColumnImage(lastSortColumn, -1);
    MyMp3Files.setColumnImage(column, kSortMark);
    lastSortColumn = column;
}

void TMainForm::InsertMp3Row(TListItem item, bool artistSet) {
    if (!artistSet || myMp3Unsorted) {
        MyMp3Files.Add(std::move(item));
        if (!artistSet) {
            myMp3Unsorted = true;
            return;
        }
        // Setting an artist sorts the whole list, rows added unsorted included.
        MyMp3Files.Sort([this](const TListItem& a, const TListItem& b) { return MyMp3FilesCompare(a, b) < 0; });
        myMp3Unsorted = false;
        return;
    }
    // The list is sorted: the new row goes after every row that is not greater,
    // which is where a stable sort of the whole list would put it.
    const int at = MyMp3Files.UpperBound(item, [this](const TListItem& a, const TListItem& b) {
        return MyMp3FilesCompare(a, b) < 0;
    });
    MyMp3Files.Insert(at, std::move(item));
}
