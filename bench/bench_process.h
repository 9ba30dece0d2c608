#pragma once
// What the transfer benchmarks share: CPU time of this and other processes,
// starting programs, the FTP server of the tests on a given port, and big
// files to move.

#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern char** environ;

inline double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

inline double OwnCpu() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// CPU seconds of another process so far, from /proc.
inline double ProcessCpu(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::vector<std::string> fields;
    std::string field;
    for (size_t i = close + 2; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += text[i];
        }
    }
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
    if (fields.size() < 13) return 0;
    return (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

inline pid_t Spawn(std::vector<std::string> args, int outFd = -1, int errFd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    if (errFd >= 0) posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Starts the tests' pyftpdlib server on address:port ("0": a free port) over
// `root`; the port it listens on, or empty when it did not come up.
inline std::string StartFtpServer(const std::string& address, const std::string& port, const std::string& root,
                                  pid_t& server) {
    const std::string script = std::string(SONDREL_SOURCE_DIR) + "/tests/support/ftp_server.py";
    int out[2];
    if (pipe(out) != 0) return {};
    server = Spawn({"/usr/bin/python3", script, "--address", address, "--port", port, "--root", root}, out[1]);
    close(out[1]);
    std::string line;
    char c;
    pollfd p{out[0], POLLIN, 0};
    while (poll(&p, 1, 20000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    return line.rfind("PORT ", 0) == 0 ? line.substr(5) : std::string();
}

// One run of another program to its end: wall and CPU seconds, and whether
// it exited with status 0.
struct ChildRun {
    double wall = 0, cpu = 0;
    bool ok = false;
};

inline ChildRun RunChild(std::vector<std::string> args) {
    ChildRun run;
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = Spawn(std::move(args));
    int status = 0;
    rusage usage{};
    if (pid > 0) wait4(pid, &status, 0, &usage);
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    run.ok = pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// A file of `size` pseudo-random bytes, the same for every run, no two of
// its 4 MiB blocks alike.
inline void MakeRandomFile(const std::string& path, int64_t size) {
    std::vector<char> block(4 << 20);
    std::mt19937_64 random(42);
    for (size_t i = 0; i + 8 <= block.size(); i += 8) {
        const uint64_t v = random();
        std::memcpy(block.data() + i, &v, 8);
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    for (int64_t left = size, n = 0; left > 0; ++n) {
        const size_t chunk = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(block.size())));
        std::memcpy(block.data(), &n, sizeof n);
        std::fwrite(block.data(), 1, chunk, f);
        left -= static_cast<int64_t>(chunk);
    }
    std::fclose(f);
}
