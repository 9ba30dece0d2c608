#include "library/list_batch.h"

#include <algorithm>

namespace {
constexpr int kFileNameColumn = 6, kFolderColumn = 7;  // sub-items
constexpr int kNotSent = 0, kSent = 7;
}  // namespace

std::string ListBatch::Line(const std::string& ftpServer, const std::string& user, const std::string& rowFields) {
    return "230 POST|" + ftpServer + "|" + user + "|" + rowFields;
}

std::string ListBatch::KeyOf(const TListItem& item) {
    return item.subItem(kFolderColumn) + '\n' + item.subItem(kFileNameColumn);
}

void ListBatch::start(const std::vector<const TListItem*>& rows, const std::vector<std::string>& rowFields,
                      std::string ftpServer, std::string user) {
    fields_ = rowFields;
    keys_.clear();
    for (const TListItem* row : rows) keys_.insert(KeyOf(*row));
    ftpServer_ = std::move(ftpServer);
    user_ = std::move(user);
}

std::vector<std::string> ListBatch::rewriteFor(const std::string& ftpServer, const std::string& user) {
    ftpServer_ = ftpServer;
    user_ = user;
    std::vector<std::string> lines;
    lines.reserve(fields_.size());
    for (const std::string& fields : fields_) lines.push_back(Line(ftpServer_, user_, fields));
    return lines;
}

void ListBatch::accepted(int taken) {
    if (taken >= 0 && taken < size()) notTaken_ += size() - taken;
    fields_.clear();
    keys_.clear();
}

int ListBatch::sentRows(const TListView& list) const {
    int marked = 0, waiting = 0;
    for (const TListItem& item : list.Items()) {
        if (item.imageIndex != kSent) continue;
        ++marked;
        if (!keys_.empty() && keys_.count(KeyOf(item))) ++waiting;
    }
    return std::max(0, marked - waiting - notTaken_);
}

int ListBatch::TakenOf(const std::string& answer) {
    static const std::string kEnd = " files taken";
    std::string text = answer.substr(0, answer.find_last_not_of("\r\n") + 1);
    if (text.compare(0, 11, "DATA ERROR ") != 0 || text.size() < kEnd.size() ||
        text.compare(text.size() - kEnd.size(), kEnd.size(), kEnd) != 0)
        return -1;
    text.resize(text.size() - kEnd.size());
    const size_t of = text.rfind(" of ");
    const size_t colon = text.rfind(": ", of);
    if (of == std::string::npos || colon == std::string::npos) return -1;
    const std::string taken = text.substr(colon + 2, of - colon - 2);
    if (taken.empty() || taken.size() > 9 || taken.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(taken);
}

void ListBatch::giveBack(TListView& list) {
    if (!keys_.empty())
        for (int row = 0; row < list.Count(); ++row)
            if (keys_.count(KeyOf(list.Item(row)))) list.setImageIndex(row, kNotSent);
    fields_.clear();
    keys_.clear();
}

void ListBatch::reset() {
    notTaken_ = 0;
    fields_.clear();
    keys_.clear();
    sessionUser.clear();
}
