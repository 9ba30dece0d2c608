#include "desktop/xdg_association.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string Home() {
    return Env("HOME");
}

// A list variable's absolute entries (relative ones are to be ignored), or the
// fallback's when the variable is unset or empty.
std::vector<std::string> PathList(const char* name, const std::string& fallback) {
    std::string text = Env(name);
    if (text.empty()) text = fallback;
    std::vector<std::string> dirs;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(':', start);
        if (end == std::string::npos) end = text.size();
        std::string dir = text.substr(start, end - start);
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        if (!dir.empty() && dir[0] == '/') dirs.push_back(dir);
        start = end + 1;
    }
    return dirs;
}

std::string HomeDir(const char* name, const char* belowHome) {
    std::string dir = Env(name);
    if (dir.empty() || dir[0] != '/') dir = Home() + belowHome;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Whether a glob of the MIME database matches a file name ending in
// `extension`: the glob is "*" followed by a pattern for the whole extension.
bool GlobMatchesExtension(const std::string& glob, const std::string& extension, bool caseSensitive) {
    if (glob.size() < 2 || glob[0] != '*') return false;
    const std::string rest = caseSensitive ? glob.substr(1) : Lower(glob.substr(1));
    const std::string name = caseSensitive ? extension : Lower(extension);
    return ::fnmatch(rest.c_str(), name.c_str(), 0) == 0;
}

// The best match of one MIME directory: globs2 ("weight:type:glob[:flags]"),
// or the older globs ("type:glob") where there is no globs2.
std::string MimeTypeInDir(const std::string& mimeDir, const std::string& extension) {
    bool weighted = true;
    std::ifstream file(mimeDir + "/globs2");
    if (!file) {
        weighted = false;
        file.open(mimeDir + "/globs");
        if (!file) return "";
    }
    std::string best;
    int bestWeight = -1;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> fields = Split(line, ':');
        int weight = 50;
        size_t at = 0;
        if (weighted) {
            if (fields.size() < 3) continue;
            weight = std::atoi(fields[0].c_str());
            at = 1;
        } else if (fields.size() < 2) {
            continue;
        }
        const std::string& type = fields[at];
        const std::string& glob = fields[at + 1];
        const bool caseSensitive = weighted && fields.size() > 3 && fields[3].find("cs") != std::string::npos;
        if (type.empty() || !GlobMatchesExtension(glob, extension, caseSensitive)) continue;
        if (weight > bestWeight) {
            best = type;
            bestWeight = weight;
        }
    }
    return best;
}

// The desktop names of $XDG_CURRENT_DESKTOP, lower-cased, for the
// desktop-specific "NAME-mimeapps.list" files.
std::vector<std::string> CurrentDesktops() {
    std::vector<std::string> names;
    for (const std::string& name : Split(Env("XDG_CURRENT_DESKTOP"), ':'))
        if (!name.empty() && name.find('/') == std::string::npos) names.push_back(Lower(name));
    return names;
}

// The mimeapps.list files in their order of precedence.
std::vector<std::string> MimeAppsFiles() {
    std::vector<std::string> dirs = XdgConfigDirs();
    for (const std::string& dir : XdgDataDirs()) dirs.push_back(dir + "/applications");
    std::vector<std::string> files;
    for (const std::string& dir : dirs) {
        for (const std::string& desktop : CurrentDesktops()) files.push_back(dir + "/" + desktop + "-mimeapps.list");
        files.push_back(dir + "/mimeapps.list");
    }
    return files;
}

// The desktop ids one group of a key file lists for `key` ("a.desktop;b.desktop;").
std::vector<std::string> ListedIds(const std::string& path, const std::string& group, const std::string& key) {
    std::vector<std::string> ids;
    std::ifstream file(path);
    std::string line, current;
    while (std::getline(file, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            current = line;
            continue;
        }
        if (current != group) continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos || Trim(line.substr(0, eq)) != key) continue;
        for (const std::string& id : Split(line.substr(eq + 1), ';')) {
            const std::string trimmed = Trim(id);
            if (!trimmed.empty()) ids.push_back(trimmed);
        }
    }
    return ids;
}

void AppendNew(std::vector<std::string>& to, const std::vector<std::string>& ids,
               const std::set<std::string>& removed) {
    for (const std::string& id : ids)
        if (!removed.count(id) && std::find(to.begin(), to.end(), id) == to.end()) to.push_back(id);
}

// A desktop id below `base`, where each "-" of the id may also stand for a
// subfolder ("kde-foo.desktop" as "kde/foo.desktop").
std::string EntryBelow(const std::string& base, const std::string& name, int depth) {
    if (IsFile(base + name)) return base + name;
    if (depth > 8) return "";
    for (size_t dash = name.find('-'); dash != std::string::npos; dash = name.find('-', dash + 1)) {
        if (dash == 0) continue;
        std::string found = EntryBelow(base + name.substr(0, dash) + "/", name.substr(dash + 1), depth + 1);
        if (!found.empty()) return found;
    }
    return "";
}

// The general escapes of a desktop-entry string value.
std::string Unescape(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                out += '\\';
                out += value[i];
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> XdgDataDirs() {
    std::vector<std::string> dirs{HomeDir("XDG_DATA_HOME", "/.local/share")};
    for (const std::string& dir : PathList("XDG_DATA_DIRS", "/usr/local/share:/usr/share")) dirs.push_back(dir);
    return dirs;
}

std::vector<std::string> XdgConfigDirs() {
    std::vector<std::string> dirs{HomeDir("XDG_CONFIG_HOME", "/.config")};
    for (const std::string& dir : PathList("XDG_CONFIG_DIRS", "/etc/xdg")) dirs.push_back(dir);
    return dirs;
}

std::string MimeTypeForExtension(const std::string& extension) {
    for (const std::string& dir : XdgDataDirs()) {
        std::string type = MimeTypeInDir(dir + "/mime", extension);
        if (!type.empty()) return type;
    }
    return "";
}

std::vector<std::string> ApplicationsForMimeType(const std::string& mimeType) {
    const std::vector<std::string> mimeApps = MimeAppsFiles();
    std::vector<std::string> ids;
    const std::set<std::string> none;
    for (const std::string& file : mimeApps) AppendNew(ids, ListedIds(file, "[Default Applications]", mimeType), none);
    for (const std::string& dir : XdgDataDirs())
        AppendNew(ids, ListedIds(dir + "/applications/defaults.list", "[Default Applications]", mimeType), none);
    // An association the user removed stays off the lists below the defaults.
    std::set<std::string> removed;
    for (const std::string& file : mimeApps)
        for (const std::string& id : ListedIds(file, "[Removed Associations]", mimeType)) removed.insert(id);
    for (const std::string& file : mimeApps) AppendNew(ids, ListedIds(file, "[Added Associations]", mimeType), removed);
    for (const std::string& dir : XdgDataDirs())
        AppendNew(ids, ListedIds(dir + "/applications/mimeinfo.cache", "[MIME Cache]", mimeType), removed);
    return ids;
}

std::string FindDesktopEntry(const std::string& desktopId) {
    // An id is a file name; one naming another folder is no desktop id.
    if (desktopId.empty() || desktopId.find('/') != std::string::npos || desktopId[0] == '.') return "";
    for (const std::string& dir : XdgDataDirs()) {
        std::string found = EntryBelow(dir + "/applications/", desktopId, 0);
        if (!found.empty()) return found;
    }
    return "";
}

std::string ReadDesktopExec(const std::string& entryFile) {
    std::ifstream file(entryFile);
    std::string line, group;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        if (trimmed[0] == '[') {
            group = trimmed;
            continue;
        }
        if (group != "[Desktop Entry]") continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos || Trim(line.substr(0, eq)) != "Exec") continue;
        std::string value = line.substr(eq + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        return Unescape(value);
    }
    return "";
}
