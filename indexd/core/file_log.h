#pragma once
// The server's log in a file of its own: lines are appended, and reopen()
// (on SIGHUP, after a log rotator moved the file away) starts writing to a
// file of that name again. Safe to use from several threads.

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "indexd/core/server_log.h"

class FileLog {
public:
    // Nothing and a reason when the file cannot be opened.
    static std::shared_ptr<FileLog> Open(const std::string& path, std::string& error);
    ~FileLog();

    void write(const std::string& line);
    // False and a reason when the file cannot be opened again (the old one is kept).
    bool reopen(std::string& error);
    // A ServerLog writing here.
    static ServerLog Writer(std::shared_ptr<FileLog> log);

private:
    explicit FileLog(std::string path) : path_(std::move(path)) {}
    std::string path_;
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
};

// "HH:MM:SS indexd: line", as every log line of the server reads.
std::string StampedLogLine(const std::string& line);
