#pragma once
// Records what a TFtpClient tells its owner, in order.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/ftp_client.h"

struct FtpEvents {
    std::vector<std::string> order;  // "connected 0", "closed 0", "done 550"
    std::vector<int64_t> counts;     // OnProgress counts
    std::vector<std::string> display;
    int connectedError = -1, closedError = -1, doneError = -1;
    int doneCount = 0;
    // Runs inside OnProgress; set `abort` to stop the transfer.
    std::function<void(TFtpClient*, int64_t, bool&)> onProgress;

    void Attach(TFtpClient& client) {
        client.OnSessionConnected = [this](TFtpClient*, int error) {
            connectedError = error;
            order.push_back("connected " + std::to_string(error));
        };
        client.OnProgress = [this](TFtpClient* sender, int64_t count, bool& abort) {
            counts.push_back(count);
            if (onProgress) onProgress(sender, count, abort);
        };
        client.OnSessionClosed = [this](TFtpClient*, int error) {
            closedError = error;
            order.push_back("closed");
        };
        client.OnRequestDone = [this](TFtpClient*, TFtpRequest, int error) {
            doneError = error;
            ++doneCount;
            order.push_back("done " + std::to_string(error));
        };
        client.OnStateChange = [](TFtpClient*) {};
        client.OnDisplay = [this](TFtpClient*, const std::string& line) { display.push_back(line); };
    }

    bool Displayed(const std::string& line) const {
        for (const auto& d : display)
            if (d == line) return true;
        return false;
    }
    bool DisplayedPrefix(const std::string& prefix) const {
        for (const auto& d : display)
            if (d.rfind(prefix, 0) == 0) return true;
        return false;
    }
};
