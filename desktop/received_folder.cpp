#include "desktop/received_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/program_folder.h"
#include "platform/user_text.h"
#include "profile/options_file.h"

ReceivedFolder::State ReceivedFolder::Check(const std::string& folder, bool probe) {
    struct stat st {};
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0) return State::Missing;
    if (!S_ISDIR(st.st_mode)) return State::NotAFolder;
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return State::NotWritable;
    if (!probe) return State::Usable;
    const std::string trial = folder + "/.sondrel-write-check-" + std::to_string(::getpid());
    const int fd = ::open(trial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? State::Usable : State::NotWritable;
    ::close(fd);
    ::unlink(trial.c_str());
    return State::Usable;
}

std::string ReceivedFolder::Reason(State state) {
    switch (state) {
        case State::Missing:
            return "does not exist";
        case State::NotAFolder:
            return "is not a folder";
        case State::NotWritable:
            return "cannot be written";
        case State::Usable:
            break;
    }
    return {};
}

std::string ReceivedFolder::Note(State state) {
    switch (state) {
        case State::Missing:
            return Translate("TConfigForm", "Tokios direktorijos nera: priimtos bylos bus dedamos i Downloaded");
        case State::NotAFolder:
            return Translate("TConfigForm", "Tai ne direktorija: priimtos bylos bus dedamos i Downloaded");
        case State::NotWritable:
            return Translate("TConfigForm",
                             "I sia direktorija negalima rasyti: priimtos bylos bus dedamos i Downloaded");
        case State::Usable:
            break;
    }
    return {};
}

std::string ReceivedFolder::Default(const std::string& programFolder) {
    return ProgramPath(programFolder, "Downloaded");
}

std::string ReceivedFolder::Configured(const std::string& programFolder) {
    return ReadDownloadDir(ProgramPath(programFolder, "Temp/options.dat"));
}

std::string ReceivedFolder::Current(const std::string& programFolder, std::string* why) {
    if (why) why->clear();
    const std::string fallback = Default(programFolder);
    std::string configured = Configured(programFolder);
    while (configured.size() > 1 && configured.back() == '/') configured.pop_back();
    if (configured.empty() || configured == fallback) return fallback;
    const State state = Check(configured);
    if (state == State::Usable) return configured;
    if (why) *why = "The received-files folder " + configured + " " + Reason(state) + ": the file goes to " + fallback;
    return fallback;
}
