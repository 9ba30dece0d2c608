#include "platform/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/saved_file.h"

namespace {

SettingsFile::Report lastLoad;
// The values this process took from the file (or stored in it).
std::map<std::string, std::string> fromFile;

std::string Trimmed(const std::string& text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return {};
    const size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

std::string Unquoted(const std::string& value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// The file's lines as they are (for a rewrite that keeps them); false when
// it cannot be read, true with nothing when it is not there.
bool ReadFile(const std::string& path, std::string& text, bool& found, std::string& error) {
    text.clear();
    found = false;
    // Only a regular file (a link to one is fine: dotfiles often are): a
    // pipe put there would hold the start for ever.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
        errno = EINVAL;
    }
    std::FILE* f = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!f) {
        if (fd >= 0) ::close(fd);
        if (errno == ENOENT) return true;
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    found = true;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < SettingsFile::kMaxFileBytes)
        text.append(buffer, n);
    const bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The name a line sets, or empty for a comment, a blank or a bad line.
std::string NameOf(const std::string& line, std::string* value) {
    const std::string trimmed = Trimmed(line);
    if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';') return {};
    const size_t equals = trimmed.find('=');
    if (equals == std::string::npos) return {};
    if (value) *value = Unquoted(Trimmed(trimmed.substr(equals + 1)));
    return Trimmed(trimmed.substr(0, equals));
}

bool MakeFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

std::string SettingsFile::Path() {
    if (const char* config = Env("SONDREL_CONFIG")) return config;
    if (const char* xdg = Env("XDG_CONFIG_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/sondrel/sondrel.conf";
    const char* home = Env("HOME");
    return std::string(home ? home : "") + "/.config/sondrel/sondrel.conf";
}

bool SettingsFile::IsSettingName(const std::string& name) {
    if (name.size() <= 8 || name.compare(0, 8, "SONDREL_") != 0 || name == "SONDREL_CONFIG") return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

std::vector<SettingsFile::Entry> SettingsFile::Parse(const std::string& text, std::vector<std::string>* notes) {
    std::vector<Entry> entries;
    int number = 0;
    for (const std::string& line : Lines(text)) {
        ++number;
        const std::string trimmed = Trimmed(line);
        if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';') continue;
        std::string value;
        const std::string name = NameOf(line, &value);
        const char* why = name.empty()               ? "not NAME=value"
                          : name == "SONDREL_CONFIG" ? "SONDREL_CONFIG names this file; only the environment sets it"
                          : !IsSettingName(name)     ? "not a Sondrel setting (SONDREL_...)"
                          : value.find('\0') != std::string::npos ? "a value with a NUL byte"
                                                                  : nullptr;
        if (why) {
            if (notes) notes->push_back("line " + std::to_string(number) + ": " + why + ", ignored");
            continue;
        }
        auto same = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
        if (same != entries.end())
            same->value = value;
        else
            entries.push_back({name, value});
    }
    return entries;
}

const SettingsFile::Report& SettingsFile::LoadIntoEnvironment() {
    Report report;
    report.path = Path();
    std::string text, error;
    if (!ReadFile(report.path, text, report.found, error)) report.notes.push_back(error);
    if (text.size() >= kMaxFileBytes) report.notes.push_back("only its first 64 KiB are read");
    const size_t slash = report.path.rfind('/');
    const std::string older = report.path.substr(0, slash + 1) + "node.env";
    if (!report.found && !Env("SONDREL_CONFIG") && ::access(older.c_str(), F_OK) == 0)
        report.notes.push_back(older + " is no longer read: rename it to sondrel.conf");
    for (const Entry& entry : Parse(text, &report.notes)) {
        const char* now = Env(entry.name.c_str());
        const auto given = fromFile.find(entry.name);
        if (now && given != fromFile.end() && given->second == now) continue;  // loaded before
        if (now) {
            report.set.push_back(entry.name);
            continue;
        }
        ::setenv(entry.name.c_str(), entry.value.c_str(), 1);
        fromFile[entry.name] = entry.value;
        ++report.applied;
    }
    lastLoad = std::move(report);
    return lastLoad;
}

const SettingsFile::Report& SettingsFile::LastLoad() {
    return lastLoad;
}

std::vector<std::string> SettingsFile::LogLines(const Report& report) {
    std::vector<std::string> lines;
    if (report.path.empty()) return lines;
    if (!report.found) {
        lines.push_back("Settings file " + report.path + ": not there, the environment and the defaults apply");
    } else {
        std::string line = "Settings file " + report.path + ": " + std::to_string(report.applied) + " setting" +
                           (report.applied == 1 ? "" : "s") + " taken";
        if (!report.set.empty()) {
            line += "; set in the environment, which wins:";
            for (const std::string& name : report.set) line += " " + name;
        }
        lines.push_back(line);
    }
    for (const std::string& note : report.notes) lines.push_back("Settings file " + report.path + ": " + note);
    return lines;
}

bool SettingsFile::SetOutsideTheFile(const std::string& name) {
    const char* value = Env(name.c_str());
    if (!value) return false;
    const auto given = fromFile.find(name);
    return given == fromFile.end() || given->second != value;
}

bool SettingsFile::Store(const std::string& name, const std::string& value, std::string& error) {
    if (!IsSettingName(name) || value.find_first_of("\r\n") != std::string::npos) {
        error = "not a setting line: " + name;
        return false;
    }
    const std::string path = Path();
    std::string text;
    bool found = false;
    if (!ReadFile(path, text, found, error)) return false;
    if (text.size() >= kMaxFileBytes) {
        // Rewritten from its first 64 KiB, the rest would be lost.
        error = path + " is larger than 64 KiB: not rewritten";
        return false;
    }
    std::string out;
    bool written = value.empty();
    for (const std::string& line : Lines(text)) {
        if (NameOf(line, nullptr) == name) {
            if (!written) out += name + "=" + value + "\n";
            written = true;
            continue;
        }
        out += line + "\n";
    }
    if (!written) out += name + "=" + value + "\n";
    if (!MakeFolders(path)) {
        error = "cannot make the folder of " + path + ": " + std::strerror(errno);
        return false;
    }
    // It may hold the transfer password.
    if (!SavedFile::Save(path, out, error, 0600)) return false;
    if (value.empty()) {
        ::unsetenv(name.c_str());
        fromFile.erase(name);
    } else {
        ::setenv(name.c_str(), value.c_str(), 1);
        fromFile[name] = value;
    }
    return true;
}
