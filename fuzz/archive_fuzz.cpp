// Temp/mymp3.dat as it may be found at start-up: any bytes, loaded into the
// shared-file list instead of a scan.

#include <cstdlib>

#include "app/main_form.h"
#include "profile/person.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteFuzzFile(FuzzPath("Temp/mymp3.dat"), {reinterpret_cast<const char*>(data), size});
    {
        FuzzDialogs dialogs;
        TMainForm form(dialogs);
        form.programFolder = FuzzProgramFolder();
        form.person = std::make_unique<TPerson>(form.programFolder);
        form.person->name = "Jonas";
        form.Mp3RefreshTimerTimer();
        for (const TListItem& row : form.MyMp3Files.Items())
            if (row.subItems.size() != 8) std::abort();
        // The loaded list sorts and is written back as the scan would.
        form.MyMp3FilesColumnClick(1);
        form.SaveMp3Archive();
    }
    ClearFuzzLogs();
    FlushFuzzEvents();
    return 0;
}
