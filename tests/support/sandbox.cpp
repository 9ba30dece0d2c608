#include "support/sandbox.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

Sandbox::Sandbox(Layout layout) {
    previous_ = fs::current_path().string();
    std::string pattern = (fs::temp_directory_path() / "sondrel-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    if (layout == Prepared) {
        fs::create_directories(folder_ + "/Temp");
        fs::create_directories(folder_ + "/Downloaded/Temp");
    }
    fs::current_path(folder_);
}

Sandbox::~Sandbox() {
    std::error_code ec;
    fs::current_path(previous_, ec);
    fs::remove_all(folder_, ec);
}

void Sandbox::write(const std::string& rest, const std::string& bytes) const {
    fs::create_directories(fs::path(path(rest)).parent_path());
    std::ofstream f(path(rest), std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Sandbox::read(const std::string& rest) const {
    std::ifstream f(path(rest), std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool Sandbox::exists(const std::string& rest) const {
    return fs::exists(path(rest));
}

void Sandbox::mkdir(const std::string& rest) const {
    fs::create_directories(path(rest));
}
