// Temp/downll.dat as the session writes it from the index server's block (or
// as it may be found): any bytes, loaded into the download list.

#include "app/main_form.h"
#include "profile/person.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteFuzzFile(FuzzPath("Temp/downll.dat"), {reinterpret_cast<const char*>(data), size});
    {
        FuzzDialogs dialogs;
        TMainForm form(dialogs);
        form.programFolder = FuzzProgramFolder();
        form.person = std::make_unique<TPerson>(form.programFolder);
        form.person->name = "Jonas";
        form.LoadDownloadList();
    }
    ClearFuzzLogs();
    FlushFuzzEvents();
    return 0;
}
