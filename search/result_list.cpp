// The result list of a search: loaded from Temp/search.res, sorted by the
// clicked column.

#include <fstream>
#include <iterator>

#include "app/main_form.h"
#include "protocol/str_args.h"

namespace {

constexpr int kResultFields = 10;

bool IsPlaceholder(const char* field) {
    const char* null = "NULL";
    for (int i = 0; i < 4; ++i)
        if (!field[i] || (field[i] & ~0x20) != null[i]) return false;
    return field[4] == '\0';
}

std::string Shown(const char* field) {
    return IsPlaceholder(field) ? std::string() : std::string(field);
}

// Lines end at CR, LF or CR LF.
std::vector<std::string> SplitRecords(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

unsigned char FoldAscii(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}

int CompareText(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int d = FoldAscii(a[i]) - FoldAscii(b[i]);
        if (d != 0) return d;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace

void TMainForm::LoadSearchResults() {
    std::ifstream file(Path("Temp/search.res"), std::ios::binary);
    if (file) {
        searchRecords = SplitRecords({std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()});
        foundMp3List.Clear();
        for (const std::string& record : searchRecords) {
            StrArgs fields(record, "|");
            // A short line ends the list: it and all after it stay unshown.
            if (fields.count < kResultFields) break;
            TListItem item;
            item.caption = Shown(fields.field(1));
            for (int i = 2; i < kResultFields; ++i) item.subItems.push_back(Shown(fields.field(i)));
            foundMp3List.Add(std::move(item));
        }
    }
    statusLabel.setText(FillArgs(Tr("Paieska baigta. Rasta bylu: %1"), {std::to_string(foundMp3List.Count())}));
}

int TMainForm::foundMp3ListCompare(const TListItem& a, const TListItem& b) const {
    if (foundSortColumn == 0) return CompareText(a.caption, b.caption);
    return CompareText(a.subItem(foundSortColumn - 1), b.subItem(foundSortColumn - 1));
}

void TMainForm::foundMp3ListColumnClick(int column) {
    if (column < 0 || column >= static_cast<int>(foundMp3List.Columns().size())) return;
    foundSortColumn = column;
    foundMp3List.Sort([this](const TListItem& a, const TListItem& b) { return foundMp3ListCompare(a, b) < 0; });
    if (foundMp3List.Columns().at(column).imageIndex < 0) foundMp3List.setColumnImage(foundMarkedColumn, -1);
    foundMp3List.setColumnImage(column, 2);
    foundMarkedColumn = column;
}

void TMainForm::foundMp3ListDblClick() {
    if (foundMp3List.HasSelection()) downloadButton1Click();
}
