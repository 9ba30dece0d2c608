#pragma once
// The console's commands beyond "quit", one entry per capability. Every
// command answers: lines of output, or a line saying why it did nothing.

#include <functional>
#include <string>
#include <vector>

class QObject;
class TMainForm;

// Where a command's answer goes. `done` ends the answer; a command that
// answers later (a search) keeps a copy and calls it then.
struct ConsoleReply {
    std::function<void(const std::string&)> out;
    std::function<void(const std::string&)> err;
    std::function<void()> done;
};

struct ConsoleCommand {
    std::string name;
    std::string args;
    std::function<void(TMainForm& form, const std::string& argument, const ConsoleReply& reply)> run;
    // run() calls reply.done itself once the answer is complete; otherwise
    // the answer is complete when run() returns.
    bool answersLater = false;
    // The argument is free text, kept as typed, blanks at its end too;
    // other commands' arguments lose trailing blanks.
    bool takesText = false;
};

std::vector<ConsoleCommand> ConsoleCommands();

// Runs `answer` once `over` holds (checked on the event loop), or `late`
// after `limitMs`; `context` going away drops both.
void AnswerWhen(QObject* context, std::function<bool()> over, std::function<void()> answer, int limitMs,
                std::function<void()> late);
