// The search connection: any bytes from the index server, in any pieces,
// through the reader that SearchClientDataAvailable runs, with the reply
// dispatch, the result blocks, Temp/search.res and the result list behind
// it. The session's exchange at the time is taken from the input.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "app/main_form.h"
#include "profile/person.h"
#include "support/fuzz_support.h"
#include "support/line_arrivals.h"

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
        LineArrivals arrivals(form.searchLines, CutIntoPieces(input, 2 * LineReader::kCapacity));
        while (!arrivals.empty()) {
            arrivals.deliverOne();
            if (form.searchLines.buffered() >= LineReader::kCapacity) std::abort();
        }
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
