#pragma once
// One directory of the drive tree being walked by the scan. A node owns its
// children; the tree of one drive is owned by the form's scanRoot. A node
// lives from its discovery until its parent finds it done: listed, and every
// directory below it listed too.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "library/scan_scheduler.h"

class TMainForm;

class FsNode final : public ScanScheduler::TurnTaker {
public:
    static constexpr std::chrono::milliseconds kListDelay{500};
    static constexpr std::chrono::milliseconds kDonePoll{100};

    // A drive root: `driveName` is the letter and a colon ("C:"), `folder` the
    // directory the drive stands for.
    FsNode(TMainForm* owner, std::string driveName, std::string folder);
    // A directory below `parent`, linked into its child list in name order.
    FsNode(TMainForm* owner, FsNode* parent, std::string name);
    ~FsNode();
    FsNode(const FsNode&) = delete;
    FsNode& operator=(const FsNode&) = delete;

    FsNode* parent = nullptr;
    FsNode* firstChild = nullptr;
    FsNode* lastChild = nullptr;
    FsNode* prev = nullptr;
    FsNode* next = nullptr;
    std::string dirName;  // as listed, case kept: the path must open again
    TMainForm* owner;
    bool done = false;

    // Lists the directory kListDelay from now.
    void StartScan();
    // The directory's path, no trailing slash (a root folder "/" stays "/").
    std::string BuildPath() const;
    // A step the scheduler gives this node; `deadline` ends its time slice.
    void TakeTurn(ScanScheduler::Step step, ScanScheduler::Clock::time_point deadline) override;

private:
    // What one drive's walk shares: the scheduler, the file system the walk
    // stays on, and the directories already met (a bind mount can show a
    // directory again below itself).
    struct Walk {
        ScanScheduler scheduler;
        dev_t device = 0;
        std::unordered_set<ino_t> visited;
    };

    void ScanDirectory(ScanScheduler::Clock::time_point deadline);
    void ReadListing();
    bool ListFiles(ScanScheduler::Clock::time_point deadline);
    bool MakeChildren(ScanScheduler::Clock::time_point deadline);
    void CheckDone();
    void LinkIntoParent();

    std::unique_ptr<Walk> ownWalk_;  // roots only
    Walk& walk_;
    std::string folder_;  // roots only
    std::optional<ScanScheduler::Handle> pending_;
    // The listing in progress: a large directory is worked through in slices.
    bool read_ = false;
    std::vector<std::string> fileNames_;
    size_t nextFile_ = 0;
    bool announced_ = false;
    std::vector<std::string> childNames_;
    size_t nextChild_ = 0;
};
