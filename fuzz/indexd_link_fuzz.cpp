// A link between two front ends of a network: any bytes, in any pieces, from
// a front end that the lease table names, after its LINK line: questions
// (answered from a few shared files) and answers to the searches this front
// end has out on it.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <memory>

#include "indexd/catalogue/catalogue.h"
#include "indexd/cluster/link_handler.h"
#include "indexd/cluster/network.h"
#include "indexd/index/search_query.h"
#include "indexd/net/event_loop.h"
#include "support/fuzz_support.h"

namespace {
constexpr size_t kMaxPiece = 16 * 1024;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::vector<std::string> pieces = CutIntoPieces(input, kMaxPiece);

    static Catalogue catalogue;
    static bool shared = false;
    if (!shared) {
        catalogue.logIn("ona");
        std::vector<SharedFile> files;
        for (const char* line : {"230 POST|ftp|ona|Queen|Innuendo|Innuendo|1991|128|4000000|NULL|inn.mp3|/m/|",
                                 "230 POST|ftp|ona|Antis|Zuvedra|NULL|1987|192|3000000|x|z.mp3|/m/|"})
            if (auto f = ParsePostLine(line)) files.push_back(std::move(*f));
        catalogue.post("ona", std::move(files), true);
        shared = true;
    }
    EventLoop loop;
    RepeatedLog repeated(QuietLog());
    FrontEnd self;
    self.id = "zz.self";  // sorts after the other: this one never dials
    self.linkHost = "127.0.0.8";
    self.linkPort = 1502;
    Network network(self, loop, catalogue, QuietLog(), repeated);
    network.onSearchWorker = [](const std::string&, Network::SearchJob job, Network::SearchDone done) {
        done(job(), 0);
    };
    FrontEnd other;
    other.id = "127.0.0.9";
    other.linkHost = "127.0.0.9";
    other.linkPort = 1502;
    other.leaseUntil = std::chrono::steady_clock::now() + std::chrono::hours(1);
    network.setLive({other});

    Connection connection(1, -1, "127.0.0.9");
    auto link = network.accept(connection);
    size_t answers = 0, made = 0;
    link->onInput("LINK 127.0.0.9\n");
    const std::optional<SearchQuery> query = SearchQuery::Parse("230 SEARCH|NONE|NONE|NONE|NONE|NONE|NONE|50|NONE|x|");
    for (const std::string& piece : pieces) {
        if (connection.closing()) break;
        // A search out on the link, whose answer the bytes may be.
        network.search("127.0.0.5", "230 SEARCH|NONE|NONE|NONE|NONE|NONE|NONE|50|NONE|x|", *query,
                       [&answers](std::string text, double) {
                           if (text.size() > 50 * 4096) std::abort();
                           ++answers;
                       });
        ++made;
        link->onInput(piece);
        if (connection.pendingOutput() > Connection::kMaxPendingOutput) std::abort();
        if (link->bufferedBytes() > (1u << 20) + kMaxPiece) std::abort();
    }
    link->onClosed();
    link.reset();
    // Every search is answered once, at the latest when its link is gone.
    if (answers != made) std::abort();
    return 0;
}
