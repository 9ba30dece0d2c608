#include "profile/person.h"

#include "platform/files.h"
#include "platform/program_folder.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool TPerson::save() const {
    // The file holds a password: readable by its owner only.
    const std::string path = FilePath();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    std::FILE* f = ::fdopen(fd, "w");
    if (!f) {
        ::close(fd);
        return false;
    }
    for (const std::string* field : {&name, &email, &password, &city, &sex}) std::fprintf(f, "%s\n", field->c_str());
    return std::fclose(f) == 0;
}
