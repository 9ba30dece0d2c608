// Temp/upll.dat as the session writes it from the index server's block (or
// as it may be found): any bytes, loaded into the upload engine against a
// shared-file list whose names also come from the input. The uploads are set
// up but never started: their start timers do not run.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "app/main_form.h"
#include "profile/person.h"
#include "support/fuzz_support.h"
#include "transfers/transfer_names.h"
#include "transfers/upload_pool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    FuzzDialogs dialogs;
    {
        TMainForm form(dialogs);
        form.programFolder = FuzzProgramFolder();
        form.person = std::make_unique<TPerson>(form.programFolder);
        form.person->name = "Jonas";
        const int shared = input.ConsumeIntegralInRange<int>(0, 3);
        for (int i = 0; i < shared; ++i) {
            TListItem row;
            row.caption = "Artist";
            row.subItems = {"Song", "", "", "128", "1", "", input.ConsumeRandomLengthString(64), "/srv/music/"};
            form.MyMp3Files.Add(std::move(row));
        }
        WriteFuzzFile(FuzzPath("Temp/upll.dat"), input.ConsumeRemainingBytesAsString());
        form.LoadUploadList();
        if (form.UploadListView.Count() > TMyUploadPool::kSlots) std::abort();
        for (const TListItem& row : form.UploadListView.Items())
            if (row.subItems.size() != 8 || !IsSafeFileName(row.subItems[1])) std::abort();
    }
    ClearFuzzLogs();
    FlushFuzzEvents();
    return 0;
}
