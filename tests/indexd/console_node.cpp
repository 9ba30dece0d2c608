#include "console_node.h"

#include <vector>

std::unique_ptr<Sandbox> UserFolder(const std::string& profile) {
    auto box = std::make_unique<Sandbox>();
    box->write("Temp/person.txt", profile);
    box->mkdir("music");
    return box;
}

std::unique_ptr<ProgramProcess> Console(const Sandbox& box, const std::string& address,
                                        const std::map<std::string, std::string>& more) {
    std::map<std::string, std::string> environment{
        {"SONDREL_SERVER_INDEX_URL", "http://" + address + ":8080/pelkor/servlist.txt"},
        {"SONDREL_CHAT_URL", "http://" + address + ":8080/kelmo/index-js.html"},
        {"SONDREL_DRIVES", "C=" + box.path("music")}};
    environment.insert(more.begin(), more.end());
    return std::make_unique<ProgramProcess>(ProgramProcess::Built("sondrel"), std::vector<std::string>{"--headless"},
                                            box.folder(), environment);
}
