// The search connection: any bytes from the index server, in any pieces,
// through the reader that SearchClientDataAvailable runs, with the reply
// dispatch, the result blocks, Temp/search.res and the result list behind
// it. The session's exchange at the time is taken from the input.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "app/main_form.h"
#include "profile/person.h"
#include "support/fuzz_support.h"

namespace {

// What SearchClientDataAvailable does with one arrival: the socket hands over
// as much as the reader has room for, so a big arrival is read in turns.
void Arrive(LineReader& reader, std::string_view bytes) {
    while (!bytes.empty()) {
        const size_t room = LineReader::kCapacity - reader.buffered();
        if (room == 0 || reader.buffered() >= LineReader::kCapacity) std::abort();
        const size_t n = std::min(room, bytes.size());
        reader.feed(bytes.substr(0, n));
        bytes.remove_prefix(n);
        if (reader.buffered() >= LineReader::kCapacity) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static constexpr int kStates[] = {-1, 0, 1, 3, 4, 5, 6, 7, 8};
    FuzzedDataProvider input(data, size);
    const int state = input.PickValueInArray(kStates);
    {
        FuzzDialogs dialogs;
        TMainForm form(dialogs);
        form.programFolder = FuzzProgramFolder();
        form.person = std::make_unique<TPerson>(form.programFolder);
        form.person->name = "Jonas";
        form.requestState = state;
        for (const std::string& piece : CutIntoPieces(input, 2 * LineReader::kCapacity))
            Arrive(form.searchLines, piece);
        // The connection ends, and the session with it: whatever was cut
        // off is dropped.
        form.SearchClientSessionClosed(&form.SearchClient, 0);
        form.MyClientSessionClosed(&form.MyClient, 0);
        if (form.searchLines.buffered() != 0 || form.searchBlock.active()) std::abort();
    }
    ClearFuzzLogs();
    FlushFuzzEvents();
    return 0;
}
