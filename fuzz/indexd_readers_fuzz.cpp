// The index server's own readers: any bytes from a client, in any pieces, on
// a session connection (lines, logins, blocks), a search connection (search
// lines against a few shared files), the web port (HTTP requests), or as the
// content of a shared-file batch (post lines), with the time limits' ticks
// in between. The reader is chosen by the input's first byte.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <memory>

#include "indexd/auth/password_worker.h"
#include "indexd/index/search_query.h"
#include "indexd/ports/data_blocks.h"
#include "indexd/ports/http_handler.h"
#include "indexd/ports/search_handler.h"
#include "indexd/ports/server_state.h"
#include "indexd/ports/session_handler.h"
#include "indexd/store/store.h"
#include "indexd/store/store_calls.h"
#include "support/fuzz_support.h"

namespace {

constexpr size_t kMaxPiece = 16 * 1024;

// A few files online to search and request.
void ShareSome(ServerState& state) {
    state.catalogue.logIn("ona");
    std::vector<SharedFile> files;
    for (const char* line : {"230 POST|ftp|ona|Queen|Innuendo|Innuendo|1991|128|4000000|NULL|inn.mp3|/m/|",
                             "230 POST|ftp|ona|Antis|Zuvedra|NULL|1987|192|3000000|x|z.mp3|/m/|"})
        if (auto f = ParsePostLine(line)) files.push_back(std::move(*f));
    state.catalogue.post("ona", std::move(files), true);
}

// The content of a batch, line by line, as the session takes it.
void ReadBatch(ServerState& state, const std::vector<std::string>& pieces) {
    std::string all;
    for (const std::string& p : pieces) all += p;
    ClientBlockReader block;
    size_t start = 0;
    bool begun = false;
    while (start < all.size()) {
        const size_t end = std::min(all.find('\n', start), all.size());
        const std::string_view line = std::string_view(all).substr(start, end - start);
        start = end + 1;
        if (!begun) {
            block.begin(line);
            begun = true;
        } else if (block.addLine(line) == ClientBlockReader::Step::Done) {
            if (block.content() && block.held() > ClientBlockReader::kMaxText) std::abort();
            begun = false;
        }
    }
    // The same bytes as post lines of a batch, and searched afterwards.
    std::vector<SharedFile> files;
    start = 0;
    while (start < all.size()) {
        const size_t end = std::min(all.find('\n', start), all.size());
        if (auto f = ParsePostLine(std::string_view(all).substr(start, end - start))) files.push_back(std::move(*f));
        start = end + 1;
    }
    state.catalogue.logIn("jonas");
    state.catalogue.post("jonas", std::move(files), true);
    if (auto q = SearchQuery::Parse("230 SEARCH|NONE|NONE|NONE|NONE|NONE|NONE|200|NONE|x|")) {
        if (state.catalogue.search(*q).size() > SearchQuery::kMaxResults) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t reader = data[0] % 4;
    FuzzedDataProvider input(data + 1, size - 1);
    const std::vector<std::string> pieces = CutIntoPieces(input, kMaxPiece);

    std::string error;
    static std::unique_ptr<Store> store = Store::Open(":memory:", error);
    if (!store) std::abort();
    ServerConfig config;
    // No worker threads: a login waits for its check for good, as a slow one would.
    PasswordWorker passwords(PasswordWorker::Minimal(), 0);
    static InlineStoreCalls calls(*store);
    ServerState state(config, QuietLog(), calls, passwords);
    ShareSome(state);
    if (reader == 3) {
        ReadBatch(state, pieces);
        return 0;
    }

    Connection connection(1, -1, "127.0.0.9");
    std::unique_ptr<ConnectionHandler> handler;
    if (reader == 0) handler = std::make_unique<SessionHandler>(connection, state);
    if (reader == 1) handler = std::make_unique<SearchHandler>(connection, state);
    if (reader == 2) handler = std::make_unique<HttpHandler>(connection, state);
    auto now = Clock::now();
    for (const std::string& piece : pieces) {
        if (connection.closing()) break;
        // A handler that waits for a time of its own is not read from meanwhile.
        for (int ticks = 0; !handler->wantsInput() && !connection.closing() && ticks < 100; ++ticks) {
            now += std::chrono::seconds(1);
            handler->onTick(now);
        }
        if (!handler->wantsInput() || connection.closing()) break;
        handler->onInput(piece);
        for (int turns = 0; handler->hasBacklog() && !connection.closing() && turns < 10000; ++turns)
            handler->onResume();
        if (connection.pendingOutput() > Connection::kMaxPendingOutput) std::abort();
        if (handler->bufferedBytes() > ClientBlockReader::kMaxText + 256 * 1024) std::abort();
        now += std::chrono::seconds(7);
        handler->onTick(now);
    }
    handler->onClosed();
    handler.reset();
    if (state.sessionConnections != 0 || state.searchConnections != 0) std::abort();
    return 0;
}
