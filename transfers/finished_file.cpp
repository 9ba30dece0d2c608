#include "transfers/finished_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/files.h"
#include "transfers/partial_file.h"

namespace {

// Copies `from` to the new file `to`, flushed; on failure nothing stays at `to`.
int CopyToNewFile(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = 0;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            break;
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n && !error;) {
            const ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0)
                error = w < 0 ? errno : ENOSPC;
            else
                done += w;
        }
        if (error) break;
    }
    if (!error && ::fsync(out) != 0) error = errno;
    if (::close(out) != 0 && !error) error = errno;
    ::close(in);
    if (error) ::unlink(to.c_str());
    return error;
}

// Names `from` in `folder` with the first free candidate of `name`.
FinishedFilePlacement NameInFolder(const std::string& from, const std::string& folder, const std::string& name,
                                   int nameTries) {
    FinishedFilePlacement placed;
    placed.error = EEXIST;
    for (int n = 1; n <= nameTries && placed.error == EEXIST; ++n) {
        const std::string candidate = NumberedName(name, n);
        if (RenameNoReplace(from, folder + "/" + candidate)) {
            placed.name = candidate;
            placed.error = 0;
        } else {
            placed.error = errno;
        }
    }
    return placed;
}

}  // namespace

FinishedFilePlacement PlaceFinishedFile(const std::string& from, const std::string& folder, const std::string& name,
                                        int nameTries) {
    FinishedFilePlacement placed = NameInFolder(from, folder, name, nameTries);
    if (placed.error != EXDEV) return placed;
    const std::string copy = folder + "/." + name + ".sondrel-part";
    ::unlink(copy.c_str());  // a copy an earlier run left half made
    if (const int error = CopyToNewFile(from, copy)) return {{}, error};
    placed = NameInFolder(copy, folder, name, nameTries);
    if (placed.error) {
        ::unlink(copy.c_str());
        return placed;
    }
    ::unlink(from.c_str());
    return placed;
}
