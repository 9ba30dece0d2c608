#pragma once
// The console front end's command reader: one command a line on standard
// input, each doing what the window's control does.

#include <QObject>
#include <functional>
#include <map>
#include <string>

class QSocketNotifier;
class TMainForm;

class THeadlessConsole : public QObject {
    Q_OBJECT
public:
    explicit THeadlessConsole(TMainForm& form, QObject* parent = nullptr);

    // Runs one command line; unknown commands get one line of usage.
    void execute(const std::string& line);
    std::string usage() const;

    // Where command output goes (standard output unless replaced by a test).
    std::function<void(const std::string&)> out;
    std::function<void(const std::string&)> err;

signals:
    void quitRequested();

private:
    void readInput();

    TMainForm& form_;
    QSocketNotifier* notifier_ = nullptr;
    std::string pending_;
    struct Command {
        std::string args;  // how the arguments are written in the usage line
        std::function<void(const std::string& argument)> run;
    };
    std::map<std::string, Command> commands_;
};
