#pragma once
// The batch of the shared-file list on its way to the index server. Its
// lines name the FTP server and the user they are sent for; a batch made
// before the session was there (no FTP server yet, or no name yet on a first
// start) is written again with the session's own before it goes, since the
// server cannot read a line with an empty field. Its rows count as sent only
// once the server has taken the batch; a batch that never went is given
// back, so that its rows are offered again.

#include <set>
#include <string>
#include <vector>

#include "components/list_view.h"

class ListBatch {
public:
    // The user name the session logged in with (empty until a login).
    std::string sessionUser;

    // A new batch of `rows` (each row's values as RowFields gives them),
    // written for `ftpServer` and `user`.
    void start(const std::vector<const TListItem*>& rows, const std::vector<std::string>& rowFields,
               std::string ftpServer, std::string user);
    bool empty() const { return fields_.empty(); }
    int size() const { return static_cast<int>(fields_.size()); }
    // The lines were written for other values than these.
    bool madeFor(const std::string& ftpServer, const std::string& user) const {
        return ftpServer == ftpServer_ && user == user_;
    }
    // The lines for `ftpServer` and `user`, remembered as the batch's own.
    std::vector<std::string> rewriteFor(const std::string& ftpServer, const std::string& user);
    const std::string& madeForUser() const { return user_; }
    const std::string& madeForFtpServer() const { return ftpServer_; }

    // The server took the batch: its rows count as sent from now on; with
    // `taken` below the batch's size, only that many of them.
    void accepted(int taken = -1);
    // The batch did not go: its rows are not sent (image 0) again, wherever
    // the list has moved them meanwhile.
    void giveBack(TListView& list);
    // The rows marked as taken into a batch (image 7) that the server has
    // taken: all of them but those of a batch still waiting for its answer.
    int sentRows(const TListView& list) const;
    // The whole list is offered anew (a new session, a new scan).
    void reset();

    // A batch the server took in part and answered so ("DATA ERROR list
    // memory full: 30 of 50 files taken"): the number taken, else -1.
    static int TakenOf(const std::string& answer);

    // The line of one row for `ftpServer` and `user`.
    static std::string Line(const std::string& ftpServer, const std::string& user, const std::string& rowFields);
    // What tells two rows apart: their folder and file name.
    static std::string KeyOf(const TListItem& item);

private:
    std::vector<std::string> fields_;
    std::set<std::string> keys_;
    std::string ftpServer_, user_;
    int notTaken_ = 0;  // rows of batches the server took only in part
};
