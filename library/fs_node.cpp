#include "library/fs_node.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "app/main_form.h"

namespace {

bool IsMp3Name(const std::string& name) {
    if (name.size() < 3 || name[0] == '.') return false;
    const char* tail = name.c_str() + name.size() - 3;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(tail[0]) == 'm' && lower(tail[1]) == 'p' && tail[2] == '3';
}

}  // namespace

FsNode::FsNode(TMainForm* owner_, std::string driveName, std::string folder)
    : dirName(std::move(driveName)),
      owner(owner_),
      ownWalk_(std::make_unique<Walk>()),
      walk_(*ownWalk_),
      folder_(std::move(folder)) {
    struct stat st {};
    if (::stat(folder_.c_str(), &st) == 0) {
        walk_.device = st.st_dev;
        walk_.visited.insert(st.st_ino);
    }
}

FsNode::FsNode(TMainForm* owner_, FsNode* parent_, std::string name)
    : parent(parent_), dirName(std::move(name)), owner(owner_), walk_(parent_->walk_) {
    LinkIntoParent();
}

FsNode::~FsNode() {
    while (firstChild) delete firstChild;
    if (pending_) walk_.scheduler.Cancel(*pending_);
    if (parent) {
        (prev ? prev->next : parent->firstChild) = next;
        (next ? next->prev : parent->lastChild) = prev;
    }
}

void FsNode::LinkIntoParent() {
    // Before the first child whose name is not smaller; the listing hands the
    // names over sorted, so the end is the usual place.
    FsNode* before = nullptr;
    if (parent->lastChild && !(parent->lastChild->dirName < dirName)) {
        before = parent->firstChild;
        while (before && before->dirName < dirName) before = before->next;
    }
    next = before;
    prev = before ? before->prev : parent->lastChild;
    (prev ? prev->next : parent->firstChild) = this;
    (next ? next->prev : parent->lastChild) = this;
}

void FsNode::StartScan() {
    pending_ = walk_.scheduler.Schedule(this, ScanScheduler::Step::ScanDirectory, kListDelay);
}

std::string FsNode::BuildPath() const {
    if (!parent) return folder_;
    std::string path = parent->BuildPath();
    if (path.empty() || path.back() != '/') path += '/';
    return path + dirName;
}

void FsNode::TakeTurn(ScanScheduler::Step step, ScanScheduler::Clock::time_point deadline) {
    pending_.reset();
    if (step == ScanScheduler::Step::ScanDirectory)
        ScanDirectory(deadline);
    else
        CheckDone();
}

void FsNode::ScanDirectory(ScanScheduler::Clock::time_point deadline) {
    if (!read_) ReadListing();
    if (!ListFiles(deadline)) {
        pending_ = walk_.scheduler.Resume(this, ScanScheduler::Step::ScanDirectory);
        return;
    }
    if (!announced_) {
        announced_ = true;
        owner->FindLabel.setText(TMainForm::Tr("Searching in: ") + BuildPath());
        fileNames_ = {};
    }
    if (!MakeChildren(deadline)) {
        pending_ = walk_.scheduler.Resume(this, ScanScheduler::Step::ScanDirectory);
        return;
    }
    childNames_ = {};
    pending_ = walk_.scheduler.Schedule(this, ScanScheduler::Step::CheckDone, kDonePoll);
}

void FsNode::ReadListing() {
    read_ = true;
    DIR* dir = ::opendir(BuildPath().c_str());
    if (!dir) return;  // not listable (access denied, vanished): no files, no children
    const int fd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name.empty() || name[0] == '.') continue;
        unsigned char type = e->d_type;
        struct stat st {};
        bool haveStat = false;
        if (type == DT_UNKNOWN || type == DT_DIR) {
            if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            haveStat = true;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : 0;
        }
        if (type == DT_DIR) {
            // Never into another file system, never into a directory met before.
            if (haveStat && st.st_dev == walk_.device && walk_.visited.insert(st.st_ino).second)
                childNames_.push_back(std::move(name));
            continue;
        }
        // Only regular files, reached without a symbolic link: a link may
        // point anywhere, also at what the user never meant to share (another
        // user can leave one in a folder open to all). Pipes and devices are
        // not files to read.
        if (type != DT_REG || !IsMp3Name(name)) continue;
        fileNames_.push_back(std::move(name));
    }
    ::closedir(dir);
    std::sort(childNames_.begin(), childNames_.end());
}

bool FsNode::ListFiles(ScanScheduler::Clock::time_point deadline) {
    if (nextFile_ >= fileNames_.size()) return true;
    std::string folder = BuildPath();
    if (folder.empty() || folder.back() != '/') folder += '/';
    while (nextFile_ < fileNames_.size()) {
        owner->AddMp3File(fileNames_[nextFile_++], folder);
        if (ScanScheduler::Clock::now() >= deadline) return nextFile_ >= fileNames_.size();
    }
    return true;
}

bool FsNode::MakeChildren(ScanScheduler::Clock::time_point deadline) {
    while (nextChild_ < childNames_.size()) {
        FsNode* child = new FsNode(owner, this, std::move(childNames_[nextChild_++]));
        child->StartScan();
        if (ScanScheduler::Clock::now() >= deadline) return nextChild_ >= childNames_.size();
    }
    return true;
}

void FsNode::CheckDone() {
    FsNode* child = firstChild;
    while (child && child->done) {
        FsNode* following = child->next;
        delete child;
        child = following;
    }
    if (child)
        pending_ = walk_.scheduler.Schedule(this, ScanScheduler::Step::CheckDone, kDonePoll);
    else
        done = true;
}
