#include "headless/transfer_commands.h"

#include <cstdlib>

#include "app/main_form.h"
#include "transfers/transfer_row.h"

namespace {

using Out = std::function<void(const std::string&)>;

// One line a row: its columns, and why it waits when it does.
void PrintRows(const char* kind, const TListView& list, const Out& out) {
    for (const TListItem& item : list.Items()) {
        std::string line = std::string(kind) + "|" + item.caption;
        for (int i = 0; i < kColumnReason; ++i) line += "|" + item.subItem(i);
        if (const std::string reason = TransferReason(item); !reason.empty()) line += "|" + reason;
        out(line);
    }
}

// The debug lines written while `action` runs, without their time stamps:
// what the form said about it.
std::string SaidDuring(TMainForm& form, const std::function<void()>& action) {
    std::string said;
    const QMetaObject::Connection c = QObject::connect(&form, &TMainForm::debugLogged, [&said](const std::string& l) {
        constexpr size_t kStamp = 25;  // "Www Mmm dd hh:mm:ss yyyy "
        said += (said.empty() ? "" : "; ") + (l.size() > kStamp ? l.substr(kStamp) : l);
    });
    action();
    QObject::disconnect(c);
    return said;
}

// The row of the download whose ID is `argument`, or -1.
int DownloadRow(const TListView& list, const std::string& argument) {
    for (int row = 0; row < list.Count(); ++row)
        if (!argument.empty() && list.Item(row).caption == argument) return row;
    return -1;
}

// One of the page's buttons on the download named by its ID, when the
// button would be enabled for that row.
ConsoleCommand ButtonCommand(const std::string& name, const std::string& done, bool (*allowed)(int image),
                             const std::string& refusal, void (TMainForm::*click)()) {
    return {name, "N", [=](TMainForm& form, const std::string& argument, const ConsoleReply& reply) {
                const int row = DownloadRow(form.downloadListView, argument);
                if (row < 0) {
                    reply.err(name + ": no download " + argument);
                    return;
                }
                const TListItem item = form.downloadListView.Item(row);
                if (!allowed(item.imageIndex)) {
                    reply.err(name + ": download " + argument + " " + refusal);
                    return;
                }
                form.downloadListView.setSelected(row);
                (form.*click)();
                reply.out(name + ": " + done + " download " + argument + " (" + item.subItem(1) + ")");
            }};
}

}  // namespace

ConsoleCommand DownloadCommand() {
    return {"download", "N", [](TMainForm& form, const std::string& argument, const ConsoleReply& reply) {
                char* end = nullptr;
                const long n = std::strtol(argument.c_str(), &end, 10);
                if (argument.empty() || *end != '\0' || n < 1 || n > form.foundMp3List.Count()) {
                    reply.err("download: no result row " + argument);
                    return;
                }
                if (!form.foundMp3List.Enabled()) {
                    reply.err("download: not connected to a server");
                    return;
                }
                const TListItem result = form.foundMp3List.Item(static_cast<int>(n - 1));
                const std::string file = result.subItem(7), size = result.subItem(5);  // "Bylos pavadinimas", "Dydis"
                for (const TListItem& row : form.downloadListView.Items())
                    if (row.subItem(1) == file) {
                        reply.err("download: " + file + " is already in the transfer list as download " + row.caption);
                        return;
                    }
                const int rowsBefore = form.downloadListView.Count();
                const size_t queuedBefore = form.requestQueue.size();
                form.foundMp3List.setSelected(static_cast<int>(n - 1));
                const std::string said = SaidDuring(form, [&] { form.downloadButton1Click(); });
                if (form.downloadListView.Count() > rowsBefore && form.requestQueue.size() > queuedBefore) {
                    const TListItem& row = form.downloadListView.Item(form.downloadListView.Count() - 1);
                    reply.out("download: queued " + file + " (" + size + " bytes) of " + result.caption +
                              " as download " + row.caption);
                } else {
                    reply.err("download: " + file + " not queued" + (said.empty() ? "" : ": " + said));
                }
            }};
}

ConsoleCommand TransfersCommand() {
    return {"transfers", "", [](TMainForm& form, const std::string&, const ConsoleReply& reply) {
                if (form.downloadListView.Count() == 0 && form.UploadListView.Count() == 0) reply.out("no transfers");
                PrintRows("download", form.downloadListView, reply.out);
                PrintRows("upload", form.UploadListView, reply.out);
            }};
}

ConsoleCommand UploadsCommand() {
    return {"uploads", "", [](TMainForm& form, const std::string&, const ConsoleReply& reply) {
                if (form.UploadListView.Count() == 0) reply.out("no uploads");
                PrintRows("upload", form.UploadListView, reply.out);
            }};
}

std::vector<ConsoleCommand> TransferButtonCommands() {
    std::vector<ConsoleCommand> commands{
        ButtonCommand(
            "pause", "paused", [](int image) { return image == kImageRunning; }, "is not running",
            &TMainForm::PauseDownloadButtonClick),
        ButtonCommand(
            "resume", "resumed", [](int image) { return image == kImageWaiting; }, "is not paused",
            &TMainForm::ResumeDownloadButtonClick),
        ButtonCommand(
            "cancel", "cancelled", [](int image) { return image != kImageFinished; }, "is finished",
            &TMainForm::CancelDownloadButtonClick),
    };
    commands.push_back({"clear", "", [](TMainForm& form, const std::string&, const ConsoleReply& reply) {
                            const int before = form.downloadListView.Count();
                            form.SpeedButton1Click();
                            const int cleared = before - form.downloadListView.Count();
                            reply.out(cleared == 0 ? "clear: no finished downloads"
                                                   : "clear: removed " + std::to_string(cleared) + " finished " +
                                                         (cleared == 1 ? "download" : "downloads"));
                        }});
    return commands;
}
