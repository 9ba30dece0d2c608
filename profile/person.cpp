#include "profile/person.h"

#include <cstdio>

#include "platform/files.h"
#include "platform/program_folder.h"
#include "platform/saved_file.h"

namespace {
constexpr size_t kLineLimit = 1023;
}

std::string TPerson::FilePath() const {
    return ProgramPath(folder, "Temp/person.txt");
}

void TPerson::load() {
    std::FILE* f = std::fopen(FilePath().c_str(), "r");
    if (!f) {
        sex.assign(1, '1');  // (not operator=: GCC 12 warns falsely there)
        return;
    }
    // Groups of five lines; a longer file overwrites the fields again.
    std::string* const fields[] = {&name, &email, &password, &city, &sex};
    std::string line;
    for (int i = 0; ReadTextLine(f, line, kLineLimit); i = (i + 1) % 5) *fields[i] = line;
    std::fclose(f);
}

bool TPerson::save(std::string* why) const {
    std::string content;
    for (const std::string* field : {&name, &email, &password, &city, &sex}) content += *field + "\n";
    std::string error;
    // The file holds a password: readable by its owner only.
    const bool saved = SavedFile::Save(FilePath(), content, error, 0600);
    if (why) *why = error;
    return saved;
}
