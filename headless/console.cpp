#include "headless/console.h"

#include "app/main_form.h"
#include "headless/console_commands.h"

#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

THeadlessConsole::THeadlessConsole(TMainForm& form, QObject* parent) : QObject(parent), form_(form) {
    out = [](const std::string& s) {
        std::fwrite(s.data(), 1, s.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
    err = [](const std::string& s) { std::fprintf(stderr, "%s\n", s.c_str()); };

    commands_["quit"] = {"", [this](const std::string&) { emit quitRequested(); }};
    for (const ConsoleCommand& c : ConsoleCommands())
        commands_[c.name] = {c.args, [this, run = c.run](const std::string& arg) { run(form_, arg, out, err); }};

    notifier_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &THeadlessConsole::readInput);
}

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

void THeadlessConsole::execute(const std::string& rawLine) {
    std::string line = rawLine;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) return;
    line = line.substr(start);
    const size_t space = line.find(' ');
    const std::string name = line.substr(0, space);
    const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
    auto it = commands_.find(name);
    if (it == commands_.end()) {
        err(usage());
        return;
    }
    it->second.run(argument);
}

void THeadlessConsole::readInput() {
    char buf[4096];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
        // End of input: keep sharing until a signal ends the program.
        notifier_->setEnabled(false);
        return;
    }
    pending_.append(buf, static_cast<size_t>(n));
    size_t nl;
    while ((nl = pending_.find('\n')) != std::string::npos) {
        const std::string line = pending_.substr(0, nl);
        pending_.erase(0, nl + 1);
        execute(line);
    }
}
