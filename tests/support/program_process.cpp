#include "support/program_process.h"

#include <csignal>

#include "support/wait.h"

ProgramProcess::ProgramProcess(const std::string& program, const std::vector<std::string>& args,
                               const std::string& folder, const std::map<std::string, std::string>& env) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The developer's own settings file never reaches a test's program: a
    // test that wants one names it.
    if (!environment.contains("SONDREL_CONFIG"))
        environment.insert("SONDREL_CONFIG", QString::fromStdString(folder + "/.no-settings-file"));
    // What the window remembers goes to the test's folder, never the user's
    // own, unless the test names a configuration folder itself.
    if (!env.count("XDG_CONFIG_HOME") && !env.count("HOME"))
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(folder + "/.config"));
    for (const auto& [k, v] : env) environment.insert(QString::fromStdString(k), QString::fromStdString(v));
    process_.setProcessEnvironment(environment);
    process_.setWorkingDirectory(QString::fromStdString(folder));
    QStringList list;
    for (const auto& a : args) list << QString::fromStdString(a);
    process_.start(QString::fromStdString(program), list);
    process_.waitForStarted(10000);
}

ProgramProcess::~ProgramProcess() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

std::string ProgramProcess::Built(const std::string& name) {
    return std::string(SONDREL_BINARY_DIR) + "/" + name;
}

void ProgramProcess::drain() {
    out_ += process_.readAllStandardOutput().toStdString();
    err_ += process_.readAllStandardError().toStdString();
}

std::string ProgramProcess::out() {
    drain();
    return out_;
}

std::string ProgramProcess::err() {
    drain();
    return err_;
}

void ProgramProcess::write(const std::string& bytes) {
    process_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    process_.waitForBytesWritten(5000);
}

void ProgramProcess::closeInput() {
    process_.closeWriteChannel();
}

bool ProgramProcess::waitForStderr(const std::string& text, int timeoutMs) {
    return WaitUntil([&] { return err().find(text) != std::string::npos; }, timeoutMs);
}

bool ProgramProcess::waitForStdout(const std::string& text, int timeoutMs) {
    return WaitUntil([&] { return out().find(text) != std::string::npos; }, timeoutMs);
}

bool ProgramProcess::waitForStderrLine(const std::string& text, int timeoutMs) {
    return WaitUntil(
        [&] {
            const std::string& all = err();
            const size_t at = all.find(text);
            return at != std::string::npos && all.find('\n', at) != std::string::npos;
        },
        timeoutMs);
}

int ProgramProcess::waitForExit(int timeoutMs) {
    if (!WaitUntil([&] { return process_.state() == QProcess::NotRunning; }, timeoutMs)) return -1;
    drain();
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

void ProgramProcess::signal(int sig) {
    ::kill(static_cast<pid_t>(process_.processId()), sig);
}
