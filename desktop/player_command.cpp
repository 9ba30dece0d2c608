#include "desktop/player_command.h"

#include <unistd.h>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::vector<std::string> PlayerCommand(const std::string& player, const std::string& file) {
    std::string program = player;
    while (!program.empty() && IsBlank(program.back())) program.pop_back();
    while (!program.empty() && IsBlank(program.front())) program.erase(0, 1);

    std::vector<std::string> argv;
    // A quoted path with blanks ("/opt/My Player/play") names the program file itself.
    if (program.find_first_of(" \t") == std::string::npos || ::access(program.c_str(), X_OK) == 0) {
        argv.push_back(program);
    } else {
        std::string word;
        for (const char c : program + ' ') {
            if (!IsBlank(c)) {
                word += c;
            } else if (!word.empty()) {
                argv.push_back(word);
                word.clear();
            }
        }
    }
    argv.push_back(file);
    return argv;
}
