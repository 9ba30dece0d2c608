#include "headless/console.h"

#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>

#include "app/main_form.h"
#include "headless/terminal_text.h"

THeadlessConsole::THeadlessConsole(TMainForm& form, std::vector<ConsoleCommand> more, QObject* parent)
    : QObject(parent), form_(form) {
    out = [](const std::string& s) { WriteTerminalLine(stdout, s); };
    err = [](const std::string& s) { WriteTerminalLine(stderr, s); };

    commands_["quit"] = {"quit", "", [this](TMainForm&, const std::string&, const ConsoleReply& reply) {
                             reply.out("quit: ending");
                             // After the answer has gone out.
                             QTimer::singleShot(0, this, [this] { emit quitRequested(); });
                         }};
    commands_["help"] = {"help", "",
                         [this](TMainForm&, const std::string&, const ConsoleReply& reply) { reply.out(usage()); }};
    for (ConsoleCommand& c : ConsoleCommands()) commands_[c.name] = std::move(c);
    for (ConsoleCommand& c : more) commands_[c.name] = std::move(c);

    input_ = std::make_unique<TCommandStream>(
        [this](const std::string& line, const ConsoleReply& r) { execute(line, r); },
        ConsoleReply{[this](const std::string& s) { out(s); }, [this](const std::string& s) { err(s); }, [] {}});
    notifier_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &THeadlessConsole::readInput);
}

THeadlessConsole::~THeadlessConsole() = default;

std::string THeadlessConsole::usage() const {
    std::string text = "usage:";
    for (const auto& [name, command] : commands_) {
        text += " " + name + (command.args.empty() ? "" : " " + command.args);
        text += " |";
    }
    text.pop_back();
    text.pop_back();
    return text;
}

void THeadlessConsole::execute(const std::string& rawLine, const ConsoleReply& reply) {
    std::string line = rawLine;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) {
        reply.done();
        return;
    }
    line = line.substr(start);
    const size_t space = line.find(' ');
    const std::string name = line.substr(0, space);
    std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
    auto it = commands_.find(name);
    if (it == commands_.end()) {
        reply.err(usage());
        reply.done();
        return;
    }
    const ConsoleCommand& command = it->second;
    if (!command.takesText)
        while (!argument.empty() && argument.back() == ' ') argument.pop_back();
    command.run(form_, argument, reply);
    if (!command.answersLater) reply.done();
}

void THeadlessConsole::readInput() {
    char buf[4096];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
        // End of input: keep sharing until a signal ends the program.
        notifier_->setEnabled(false);
        input_->finish();
        return;
    }
    if (!input_->feed(buf, static_cast<size_t>(n))) {
        err("sondrel: a command line is too long, or too many wait; standard input is no longer read");
        notifier_->setEnabled(false);
    }
}
