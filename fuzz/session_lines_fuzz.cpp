// The session connection: any bytes from the index server, in any pieces,
// through the reader that MyClientDataAvailable runs, with the reply
// dispatch, the blocks and the files they write behind it. The exchange the
// bytes answer is taken from the input; a message box lets more bytes in
// while it is open, as its event loop would.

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
        LineArrivals arrivals(form.sessionLines, CutIntoPieces(input, 2 * LineReader::kCapacity));
        // A message box runs its own event loop: more bytes arrive while it
        // is open.
        dialogs.duringMessage = [&arrivals] {
            arrivals.deliverOne();
            arrivals.deliverOne();
        };
        while (!arrivals.empty()) {
            arrivals.deliverOne();
            if (form.sessionLines.buffered() >= LineReader::kCapacity) std::abort();
        }
        dialogs.duringMessage = nullptr;
        if (form.StatusBar1.Panel(1).size() > 1023) std::abort();
        // The connection ends: whatever was cut off is dropped.
        form.MyClientSessionClosed(&form.MyClient, 0);
        if (form.sessionLines.buffered() != 0 || form.sessionBlock.active()) std::abort();
    }
    ClearFuzzLogs();
    FlushFuzzEvents();
    return 0;
}
