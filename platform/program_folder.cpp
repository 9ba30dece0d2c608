#include "platform/program_folder.h"

#include <climits>
#include <unistd.h>
#include <vector>

std::string GetCurrentFolder() {
    std::vector<char> buf(PATH_MAX + 1);
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE) return "/";
        buf.resize(buf.size() * 2);
    }
    std::string dir(buf.data());
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string ProgramPath(const std::string& folder, const std::string& rest) {
    return folder + "/" + rest;
}
