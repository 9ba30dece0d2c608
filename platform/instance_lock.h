#pragma once
// One program per program folder: the window or the node that holds the
// lock on Temp/sondrel.lock has the folder (its Temp/ files, its session);
// a later start in the same folder learns who holds it and steps back.
// The lock is the kernel's (flock), so it goes with the process, however
// that ends; the file stays, naming the last holder.

#include <string>

class TInstanceLock {
public:
    enum class Kind { Window, Node };
    struct Holder {
        long pid = 0;  // 0: not known (the holder has not written it yet)
        Kind kind = Kind::Window;
    };

    TInstanceLock() = default;
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    // Takes the folder for this process as `kind`. False when another
    // process holds it, with that one in `holder`. A folder whose lock file
    // cannot be made (no Temp/) cannot be guarded: true, with the reason in
    // `warning`.
    bool acquire(const std::string& programFolder, Kind kind, Holder& holder, std::string& warning);

    static const char* KindName(Kind kind) { return kind == Kind::Window ? "window" : "node"; }

private:
    int fd_ = -1;
};

// Asks the window holding a folder to come forward (SIGUSR1), when `pid`
// is a running sondrel-window. False when no such window could be told.
bool AskWindowForward(long pid);
