// Temp/downll.dat as the session writes it from the index server's block (or
// as it may be found): any bytes, loaded into the download engine. The
// downloads are set up but never started: their start timers do not run.

#include <cstdlib>

#include "app/main_form.h"
#include "profile/person.h"
#include "support/fuzz_support.h"
#include "transfers/download_pool.h"
#include "transfers/transfer_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteFuzzFile(FuzzPath("Temp/downll.dat"), {reinterpret_cast<const char*>(data), size});
    {
        FuzzDialogs dialogs;
        TMainForm form(dialogs);
        form.programFolder = FuzzProgramFolder();
        form.person = std::make_unique<TPerson>(form.programFolder);
        form.person->name = "Jonas";
        form.LoadDownloadList();
        if (form.downloadListView.Count() > TMyDownloadPool::kSlots) std::abort();
        // Only plain names get a row: nothing is ever written outside Downloaded.
        for (const TListItem& row : form.downloadListView.Items())
            if (row.subItems.size() != 8 || !IsSafeFileName(row.subItems[1])) std::abort();
    }
    ClearFuzzLogs();
    FlushFuzzEvents();
    return 0;
}
