#include "headless/headless_main.h"

#include "app/application.h"
#include "headless/console.h"
#include "headless/headless_dialogs.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &c, 1);
}

// SIGINT and SIGTERM end the event loop cleanly, through a self-pipe.
void InstallSignalHandlers(QObject* parent) {
    if (::pipe(signalPipe) != 0) return;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char c;
        [[maybe_unused]] ssize_t n = ::read(signalPipe[0], &c, 1);
        QCoreApplication::quit();
    });
}

}  // namespace

int RunHeadless(int argc, char** argv) {
    TApplication<QCoreApplication> app(argc, argv);
    std::signal(SIGPIPE, SIG_IGN);
    InstallSignalHandlers(&app);
    int status = 0;
    THeadlessDialogs dialogs;
    dialogs.onFatal = [&](const std::string& why) {
        std::fprintf(stderr, "sondrel: %s\n", why.c_str());
        status = 2;
        QCoreApplication::exit(status);
    };
    TMainForm form(dialogs);
    dialogs.form = &form;
    QObject::connect(&form, &TMainForm::debugLogged, [](const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
    });
    QObject::connect(&form, &TMainForm::closeRequested, &app, &QCoreApplication::quit);
    // No browser here: the chat page's address goes to the log.
    QObject::connect(&form.ChatBrowser, &TWebBrowser::navigated, &form,
                     [&form](const std::string& url) { form.LogDebug("Chat page: " + url); });
    form.FormCreate();

    THeadlessConsole console(form);
    QObject::connect(&console, &THeadlessConsole::quitRequested, &app, &QCoreApplication::quit);

    const int rc = app.exec();
    form.FormCloseQuery();
    return status ? status : rc;
}
