#include "headless/headless_main.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>

#include "app/application.h"
#include "headless/connect_retry.h"
#include "headless/console.h"
#include "headless/control_socket.h"
#include "headless/headless_dialogs.h"
#include "headless/log_lines.h"
#include "headless/session_commands.h"
#include "headless/terminal_text.h"
#include "platform/instance_lock.h"
#include "platform/program_folder.h"
#include "platform/settings_file.h"

namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int sig) {
    const char c = static_cast<char>(sig);
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &c, 1);
}

// SIGINT and SIGTERM end the event loop cleanly and SIGHUP (a log rotator's
// signal) reopens the logs, through a self-pipe.
void InstallSignalHandlers(QObject* parent, const std::function<void()>& onHangUp) {
    if (::pipe(signalPipe) != 0) return;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, [onHangUp] {
        char c;
        if (::read(signalPipe[0], &c, 1) != 1) return;
        if (c == SIGHUP)
            onHangUp();
        else
            QCoreApplication::quit();
    });
}

}  // namespace

int RunHeadless(int argc, char** argv, const std::string& controlPath) {
    TApplication<QCoreApplication> app(argc, argv);
    std::signal(SIGPIPE, SIG_IGN);
    int status = 0;
    auto end = [&status](int code, const std::string& why) {
        if (status) return;
        std::fprintf(stderr, "sondrel: %s\n", why.c_str());
        status = code;
        QCoreApplication::exit(status);
    };
    // One program per folder: a window or node already there keeps it.
    TInstanceLock folderLock;
    TInstanceLock::Holder holder;
    std::string warning;
    const std::string folder = GetCurrentFolder();
    if (!folderLock.acquire(folder, TInstanceLock::Kind::Node, holder, warning)) {
        std::fprintf(stderr, "sondrel: another sondrel (%s, pid %ld) runs in the program folder %s\n",
                     TInstanceLock::KindName(holder.kind), holder.pid, folder.c_str());
        return NodeExit::FolderInUse;
    }
    if (!warning.empty()) std::fprintf(stderr, "sondrel: %s\n", warning.c_str());
    THeadlessDialogs dialogs;
    dialogs.onFatal = [&](const std::string& why) { end(NodeExit::NoProfile, why); };
    TMainForm form(dialogs);
    dialogs.form = &form;
    InstallSignalHandlers(&app, [&form] { form.LogDebug("SIGHUP: the log files are reopened"); });
    QObject::connect(&form, &TMainForm::debugLogged, [](const std::string& line) { WriteDebugEntry(stderr, line); });
    QObject::connect(&form, &TMainForm::closeRequested, &app, &QCoreApplication::quit);
    // No browser here: the chat page's address goes to the log.
    QObject::connect(&form.ChatBrowser, &TWebBrowser::navigated, &form,
                     [&form](const std::string& url) { form.LogDebug("Chat page: " + url); });

    TConnectRetry retry(form);
    dialogs.onChoosing = [&retry](bool on) { retry.setChoosing(on); };
    dialogs.onNoServer = [&retry](const std::string& why) { retry.noteCause(why); };
    QObject::connect(&retry, &TConnectRetry::fatal, [&end](int code, const std::string& why) { end(code, why); });
    form.FormCreate();
    for (const std::string& line : SettingsFile::LogLines(SettingsFile::LastLoad())) form.LogDebug(line);

    THeadlessConsole console(form, SessionCommands(retry));
    QObject::connect(&console, &THeadlessConsole::quitRequested, &app, &QCoreApplication::quit);
    TControlSocket control(console);
    if (!controlPath.empty()) {
        std::string error;
        if (!control.listen(controlPath, error)) {
            std::fprintf(stderr, "sondrel: the control socket cannot be opened: %s\n", error.c_str());
            return NodeExit::ControlSocket;
        }
        form.LogDebug("Control socket: " + controlPath);
    }

    const int rc = status ? status : app.exec();
    form.FormCloseQuery();
    return status ? status : rc;
}
