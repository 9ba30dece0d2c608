#include "library/list_batch.h"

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

void ListBatch::accepted() {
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
    return marked - waiting;
}

void ListBatch::giveBack(TListView& list) {
    if (!keys_.empty())
        for (int row = 0; row < list.Count(); ++row)
            if (keys_.count(KeyOf(list.Item(row)))) list.setImageIndex(row, kNotSent);
    fields_.clear();
    keys_.clear();
}

void ListBatch::reset() {
    fields_.clear();
    keys_.clear();
    sessionUser.clear();
}
