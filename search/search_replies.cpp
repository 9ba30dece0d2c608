// Reply lines on the search connection: the result block and the server's
// refusals.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "app/main_form.h"

namespace {

// Creates or truncates the result file and writes it while holding it
// locked, so that no reader sees it half written; false when it cannot be
// created or somebody else holds it.
bool WriteExclusive(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return done == text.size();
}

}  // namespace

void TMainForm::SearchClientDataAvailable(TWSocket*, int) {
    searchAnswer.DataAvailable();
}

void TMainForm::HandleSearchReply(int code, const std::string& argument) {
    LogProtocol(("Search: " + std::to_string(code) + " " + argument).c_str());
    switch (code) {
        case 401:
            statusLabel.setText(Tr("Request to server timed out"));
            requestState = rsIdle;
            MyClient.Close();
            break;
        case 402:
            statusLabel.setText(Tr("Server is full. Try again later."));
            requestState = rsIdle;
            MyClient.Close();
            break;
        case 210:
            searchBlock.begin(argument);
            break;
        case 211: {
            const bool hadHeader = searchBlock.active();
            const std::optional<std::string> data = searchBlock.finish();
            searchAnswer.Ended(hadHeader, data.has_value());
            if (!data) break;
            LogDebug("Received data from server");
            WriteExclusive(Path("Temp/search.res"), data->substr(0, data->find('\0')));
            LoadSearchResults();
            searchButton.setEnabled(true);
            break;
        }
        default:
            break;
    }
}
