#include "indexd/core/file_log.h"

#include <cerrno>
#include <cstring>
#include <ctime>

std::string StampedLogLine(const std::string& line) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
    return std::string(stamp) + " indexd: " + line + "\n";
}

std::shared_ptr<FileLog> FileLog::Open(const std::string& path, std::string& error) {
    std::shared_ptr<FileLog> log(new FileLog(path));
    if (!log->reopen(error)) return nullptr;
    return log;
}

FileLog::~FileLog() {
    if (file_) std::fclose(file_);
}

bool FileLog::reopen(std::string& error) {
    std::FILE* next = std::fopen(path_.c_str(), "ae");
    if (!next) {
        error = "cannot open the log " + path_ + ": " + std::strerror(errno);
        return false;
    }
    std::setvbuf(next, nullptr, _IOLBF, 0);
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = next;
    return true;
}

void FileLog::write(const std::string& line) {
    const std::string stamped = StampedLogLine(line);
    std::lock_guard lock(mutex_);
    if (file_) std::fputs(stamped.c_str(), file_);
}

ServerLog FileLog::Writer(std::shared_ptr<FileLog> log) {
    return [log = std::move(log)](const std::string& line) { log->write(line); };
}
