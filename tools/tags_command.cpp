#include "tools/tags_command.h"

#include <cstdio>
#include <filesystem>

#include "library/list_files.h"
#include "library/mp3_row.h"
#include "platform/settings_file.h"

namespace {

// The folder as the scan would give it: the file's own directory, absolute,
// with a trailing "/".
std::string FolderOf(const std::filesystem::path& file) {
    std::string folder = std::filesystem::absolute(file).parent_path().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

int Run(int argc, char** argv) {
    if (argc < 1) {
        std::fprintf(stderr, "usage: sondrel-tool tags FILE...\n");
        return 2;
    }
    // The settings file may choose the tag reader (SONDREL_TAGS), as it does
    // for the scan of the window and the node.
    SettingsFile::LoadIntoEnvironment();
    int failures = 0;
    for (int i = 0; i < argc; ++i) {
        const std::filesystem::path file(argv[i]);
        const std::string name = file.filename().string();
        std::vector<std::string> lines;
        std::string why;
        if (const auto row = DescribeMp3File(name, FolderOf(file), lines, &why)) {
            const std::string line = ArchiveLine(*row) + "\n";
            std::fwrite(line.data(), 1, line.size(), stdout);
        } else {
            std::fprintf(stderr, "%s: %s\n", argv[i], why.c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}

}  // namespace

ToolCommand TagsCommand() {
    return {"tags", "FILE...   the shared-file archive line of each file", Run};
}
