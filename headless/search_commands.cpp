#include "headless/search_commands.h"

#include <cstdlib>

#include "app/main_form.h"

namespace {

// A row number from 1 as typed, or -1 when it names no row of the list.
int RowIndex(const TListView& list, const std::string& argument) {
    char* end = nullptr;
    const long n = std::strtol(argument.c_str(), &end, 10);
    if (argument.empty() || *end != '\0' || n < 1 || n > list.Count()) return -1;
    return static_cast<int>(n - 1);
}

}  // namespace

ConsoleCommand SearchCommand() {
    return {"search", "TEXT", [](TMainForm& form, const std::string& text, const auto&, const auto&) {
                form.CleanupQueryButtonClick();
                form.searchBox.setText(text);
                form.searchButtonClick();
            }};
}

ConsoleCommand UserCommand() {
    return {"user", "N", [](TMainForm& form, const std::string& argument, const auto&, const auto& err) {
                const int row = RowIndex(form.foundMp3List, argument);
                if (row < 0) {
                    err("user: no result row " + argument);
                    return;
                }
                form.foundMp3List.setSelected(row);
                form.Mp3ByUserButtonClick();
            }};
}

ConsoleCommand ResultsCommand() {
    return {"results", "", [](TMainForm& form, const std::string&, const auto& out, const auto&) {
                const TListView& list = form.foundMp3List;
                for (int i = 0; i < list.Count(); ++i) {
                    const TListItem& item = list.Item(i);
                    std::string line = std::to_string(i + 1) + "|" + item.caption;
                    for (const std::string& sub : item.subItems) line += "|" + sub;
                    out(line);
                }
            }};
}
