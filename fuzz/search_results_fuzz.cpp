// Temp/search.res as it may be found: any bytes, loaded into the result list
// and sorted by a column.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "app/main_form.h"
#include "profile/person.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int column = input.ConsumeIntegralInRange<int>(-1, 10);
    WriteFuzzFile(FuzzPath("Temp/search.res"), input.ConsumeRemainingBytesAsString());
    {
        FuzzDialogs dialogs;
        TMainForm form(dialogs);
        form.programFolder = FuzzProgramFolder();
        form.person = std::make_unique<TPerson>(form.programFolder);
        form.LoadSearchResults();
        for (const TListItem& row : form.foundMp3List.Items())
            if (row.subItems.size() != 8) std::abort();
        form.foundMp3ListColumnClick(column);
    }
    ClearFuzzLogs();
    FlushFuzzEvents();
    return 0;
}
