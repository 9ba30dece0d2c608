#include "headless/transfer_commands.h"

#include <cstdlib>

#include "app/main_form.h"

namespace {

void PrintRows(const char* kind, const TListView& list, const std::function<void(const std::string&)>& out) {
    for (const TListItem& item : list.Items()) {
        std::string line = std::string(kind) + "|" + item.caption;
        for (const std::string& sub : item.subItems) line += "|" + sub;
        out(line);
    }
}

}  // namespace

ConsoleCommand DownloadCommand() {
    return {"download", "N", [](TMainForm& form, const std::string& argument, const auto&, const auto& err) {
                char* end = nullptr;
                const long n = std::strtol(argument.c_str(), &end, 10);
                if (argument.empty() || *end != '\0' || n < 1 || n > form.foundMp3List.Count()) {
                    err("download: no result row " + argument);
                    return;
                }
                form.foundMp3List.setSelected(static_cast<int>(n - 1));
                form.downloadButton1Click();
            }};
}

ConsoleCommand TransfersCommand() {
    return {"transfers", "", [](TMainForm& form, const std::string&, const auto& out, const auto&) {
                PrintRows("download", form.downloadListView, out);
                PrintRows("upload", form.UploadListView, out);
            }};
}
