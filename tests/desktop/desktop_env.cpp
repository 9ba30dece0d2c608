#include "desktop_env.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

const char* const kVariables[] = {
    "HOME", "XDG_DATA_HOME",       "XDG_DATA_DIRS",   "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
    "PATH", "XDG_CURRENT_DESKTOP", "SONDREL_CHAT_URL"};

}  // namespace

DesktopEnv::DesktopEnv() {
    std::string pattern = (fs::temp_directory_path() / "sondrel-desktop-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    record_ = root_ + "/arguments";
    for (const char* name : kVariables) {
        const char* value = std::getenv(name);
        saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    fs::create_directories(home());
    fs::create_directories(binDir());
    setenv("HOME", home().c_str(), 1);
    // The user's folders are left to their defaults below HOME.
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    setenv("XDG_DATA_DIRS", dataDir().c_str(), 1);
    setenv("XDG_CONFIG_DIRS", configDir().c_str(), 1);
    setenv("PATH", (binDir() + ":/usr/bin:/bin").c_str(), 1);
    unsetenv("XDG_CURRENT_DESKTOP");
    unsetenv("SONDREL_CHAT_URL");
}

DesktopEnv::~DesktopEnv() {
    for (const auto& [name, value] : saved_) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    std::error_code ec;
    fs::remove_all(root_, ec);
}

void DesktopEnv::write(const std::string& rest, const std::string& text, bool executable) const {
    const fs::path path = root_ + "/" + rest;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    if (executable) fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
}

void DesktopEnv::registerMp3Type() const {
    write("share/mime/globs2", "# generated\n55:audio/x-mpegurl:*.m3u\n50:audio/mpeg:*.mp3\n50:audio/mpeg:*.mpga\n");
}

void DesktopEnv::setUserDefault(const std::string& ids) const {
    write("home/.config/mimeapps.list",
          "[Added Associations]\naudio/mpeg=other.desktop;\n\n[Default Applications]\n"
          "audio/x-mpegurl=other.desktop;\naudio/mpeg=" +
              ids + "\n");
}

void DesktopEnv::addEntry(const std::string& id, const std::string& body) const {
    write("share/applications/" + id, body);
}

std::string DesktopEnv::addRecorder(const std::string& rest) {
    // NUL-separated, so that any byte of an argument comes back as it was;
    // renamed into place so that a reader never sees half of it.
    write(rest,
          "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + record_ + ".part' && mv '" + record_ + ".part' '" + record_ + "'\n",
          true);
    return root_ + "/" + rest;
}

std::optional<std::vector<std::string>> DesktopEnv::arguments() const {
    std::ifstream file(record_, std::ios::binary);
    if (!file) return std::nullopt;
    std::stringstream bytes;
    bytes << file.rdbuf();
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(bytes, arg, '\0')) args.push_back(arg);
    return args;
}

std::string PlayerEntry(const std::string& exec) {
    return "[Desktop Entry]\nType=Application\nName=Player\nExec=" + exec + "\nMimeType=audio/mpeg;\n";
}
