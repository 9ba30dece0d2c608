#pragma once
// Runs a built program of the project (sondrel, sondrel-tool ...) in a
// folder, with extra environment, and collects what it writes.

#include <QProcess>
#include <map>
#include <string>
#include <vector>

class ProgramProcess {
public:
    ProgramProcess(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                   const std::map<std::string, std::string>& env = {});
    ~ProgramProcess();

    void write(const std::string& bytes);
    void closeInput();
    // Waits (running the event loop) until its standard error or output holds `text`.
    bool waitForStderr(const std::string& text, int timeoutMs = 15000);
    bool waitForStdout(const std::string& text, int timeoutMs = 15000);
    // Waits until standard error holds `text` and the end of the line it is on.
    bool waitForStderrLine(const std::string& text, int timeoutMs = 15000);
    // Waits for the end; the exit status, or -1 after the time limit.
    int waitForExit(int timeoutMs = 15000);
    void signal(int sig);

    std::string out() ;
    std::string err() ;
    QProcess& process() { return process_; }

    // The path of a program in the build tree.
    static std::string Built(const std::string& name);

private:
    void drain();
    QProcess process_;
    std::string out_, err_;
};
