#pragma once
// What a THttpCli reported for one request, in order.

#include <functional>
#include <string>
#include <vector>

#include "net/http_client.h"

struct HttpRecord {
    std::vector<std::string> events;  // "begin", "data", "done"
    std::vector<int> chunkLengths;
    std::string body;
    bool chunksEndInNul = true;
    bool done = false;
    int error = -1;
    int doneCount = 0;

    // Hooks the recorder to the client; `extra` handlers run after recording.
    void attach(THttpCli& cli) {
        cli.OnDocBegin = [this](THttpCli* c) {
            events.push_back("begin");
            if (onBegin) onBegin(*c);
        };
        cli.OnDocData = [this](THttpCli* c, const char* data, int length) {
            events.push_back("data");
            chunkLengths.push_back(length);
            body.append(data, length);
            if (data[length] != '\0') chunksEndInNul = false;
            if (onData) onData(*c);
        };
        cli.OnRequestDone = [this](THttpCli*, THttpRequest, int e) {
            events.push_back("done");
            done = true;
            error = e;
            ++doneCount;
        };
    }
    std::function<void(THttpCli&)> onBegin, onData;
};
