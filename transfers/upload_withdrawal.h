#pragma once
// Uploads whose request the index server no longer lists. The requester
// cancelled (or has the file), and the server has deleted the request and
// the file on the FTP server: sending on would only put back a file nobody
// fetches. Such an upload ends at once and its row says why until the next
// upload list comes.

#include <string>
#include <vector>

class TMyUploadPool;
class TListView;

// One request of the upload list: the requesting user, the file and its size.
struct ListedUpload {
    std::string user, fileName, size;
};

// The status of the row of an upload ended so.
std::string WithdrawnUploadStatus();

// Ends every upload of `pool` that `listed` does not name (the same user,
// file and size): its FTP transfer stops, its slot is free, and its row
// moves to the end of `list` with image 0 and WithdrawnUploadStatus().
// Returns how many ended.
int EndWithdrawnUploads(TMyUploadPool& pool, TListView& list, const std::vector<ListedUpload>& listed);

// Removes the rows left by uploads ended so.
void RemoveWithdrawnRows(TListView& list);
