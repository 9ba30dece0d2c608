#include "headless/session_commands.h"

#include <QTimer>

#include "app/main_form.h"
#include "headless/connect_retry.h"
#include "transfers/transfer_row.h"

namespace {

std::string Plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

int Running(const TListView& list) {
    int n = 0;
    for (const TListItem& item : list.Items())
        if (item.imageIndex == kImageRunning) ++n;
    return n;
}

void ShowWaiting(const char* kind, const TListView& list, const ConsoleReply& reply) {
    for (const TListItem& item : list.Items()) {
        if (item.imageIndex != kImageWaiting) continue;
        const std::string reason = TransferReason(item);
        reply.out(std::string("waiting: ") + kind + " " + item.caption + " (" + item.subItem(kColumnFile) +
                  "): " + (reason.empty() ? item.subItem(kColumnStatus) : reason));
    }
}

std::string ServerText(const TMainForm& form) {
    return form.serverName.empty() ? form.serverAddress : form.serverName + " (" + form.serverAddress + ")";
}

// One line each: the session, the shared list's progress, the transfers.
void Status(TMainForm& form, TConnectRetry& retry, const ConsoleReply& reply) {
    std::string session;
    if (form.MyClient.State() == wsConnected && retry.loggedIn())
        session = "connected to " + ServerText(form) + (form.ftpServer.empty() ? "" : ", FTP server " + form.ftpServer);
    else if (form.MyClient.State() != wsClosed)
        session = "connecting to " + ServerText(form);
    else if (retry.choosing())
        session = "not connected (choosing a server from the server index)";
    else if (retry.held())
        session = "not connected (disconnected by command)";
    else if (const int s = retry.secondsToNextAttempt(); s >= 0)
        session = "not connected (" + retry.lastCause() + "); next attempt in " + std::to_string(s) + " s";
    else
        session = "not connected";
    reply.out("session: " + session);

    // Rows the server has taken in this session; without a session nothing
    // has reached a server, whatever a batch prepared offline says.
    const bool inSession = form.MyClient.State() == wsConnected && retry.loggedIn();
    const int sent = inSession ? form.listBatch.sentRows(form.MyMp3Files) : 0;
    std::string shared = std::to_string(sent) + " / " + std::to_string(form.MyMp3Files.Count()) + " sent";
    if (form.unofferedFiles > 0) shared += ", " + std::to_string(form.unofferedFiles) + " not offered for their name";
    reply.out("shared list: " + shared);
    reply.out("transfers running: " + Plural(Running(form.downloadListView), "download", "downloads") + ", " +
              Plural(Running(form.UploadListView), "upload", "uploads"));
    // Each waiting transfer with the reason it waits, so that a node's owner
    // sees a refused password or a full disk without the debug log.
    ShowWaiting("download", form.downloadListView, reply);
    ShowWaiting("upload", form.UploadListView, reply);
}

}  // namespace

std::vector<ConsoleCommand> SessionCommands(TConnectRetry& retry) {
    TConnectRetry* r = &retry;
    return {
        {"status", "",
         [r](TMainForm& form, const std::string&, const ConsoleReply& reply) { Status(form, *r, reply); }},
        {"connect", "",
         [r](TMainForm& form, const std::string&, const ConsoleReply& reply) {
             if (form.MyClient.State() != wsClosed) {
                 reply.err("connect: already connected or connecting to " + ServerText(form));
                 return;
             }
             r->resume();
             reply.out("connect: choosing a server from the server index");
             // The choice runs the server list's own loop: not inside this answer.
             QTimer::singleShot(0, &form, [&form] {
                 if (form.MyClient.State() == wsClosed) form.ConnectButtonClick();
             });
         }},
        {"disconnect", "",
         [r](TMainForm& form, const std::string&, const ConsoleReply& reply) {
             r->hold();
             const bool was = form.MyClient.State() != wsClosed;
             const std::string server = ServerText(form);
             form.DisconnectButtonClick();
             if (form.MyClient.State() != wsClosed) form.MyClient.Close();
             reply.out(was ? "disconnect: disconnected from " + server
                           : "disconnect: not connected; no further attempts until connect");
         }},
    };
}
