#pragma once
// A file saved whole or not at all. The new content goes to a file beside the
// old one ("NAME.new"), is flushed to the disk and then renamed over the old
// one, so a full disk or a crash at any moment leaves either the old file or
// the new one, never a truncated mix. On a failure the old file stays as it
// was and error() says what went wrong.

#include <sys/types.h>

#include <string>

class SavedFile {
public:
    // Nothing is written until the first write(); `mode` is the new file's
    // permission (0600 for a file that holds a secret).
    explicit SavedFile(std::string path, mode_t mode = 0644);
    // Throws the new file away unless commit() succeeded.
    ~SavedFile();
    SavedFile(const SavedFile&) = delete;
    SavedFile& operator=(const SavedFile&) = delete;

    // Opens the new file (the first call does) and appends; false once any
    // step has failed.
    bool write(const char* data, size_t size);
    bool write(const std::string& text) { return write(text.data(), text.size()); }
    // Flushes, closes and renames the new file over the old one. False, with
    // the old file untouched, when any step since the start failed.
    bool commit();
    // Drops the new file; the old one stays.
    void discard();

    const std::string& path() const { return path_; }
    // "cannot write /x/Temp/person.txt: File too large", empty while all went well.
    const std::string& error() const { return error_; }

    // The whole file in one call.
    static bool Save(const std::string& path, const std::string& content, std::string& error, mode_t mode = 0644);

private:
    bool open();
    bool fail(const char* what);

    std::string path_, temporary_, error_;
    mode_t mode_;
    int fd_ = -1;
    bool created_ = false, failed_ = false, committed_ = false;
};
