#pragma once
// The console front end's command reader: one command a line on standard
// input (and on the control socket, which runs them here too), each doing
// what the window's control does and answering.

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "headless/command_stream.h"

class QSocketNotifier;
class TMainForm;

class THeadlessConsole : public QObject {
    Q_OBJECT
public:
    // `more`: commands beyond the form's own (the session's, which need the node).
    THeadlessConsole(TMainForm& form, std::vector<ConsoleCommand> more = {}, QObject* parent = nullptr);
    ~THeadlessConsole() override;

    // Runs one command line; the answer goes to `reply`, which is always ended.
    // Unknown commands get one line of usage.
    void execute(const std::string& line, const ConsoleReply& reply);
    std::string usage() const;

    // Where the answers to standard input go (standard output and error unless replaced).
    std::function<void(const std::string&)> out;
    std::function<void(const std::string&)> err;

signals:
    void quitRequested();

private:
    void readInput();

    TMainForm& form_;
    QSocketNotifier* notifier_ = nullptr;
    std::unique_ptr<TCommandStream> input_;
    std::map<std::string, ConsoleCommand> commands_;
};
