// A found file joins the shared-file list: any name a directory can hold,
// any contents.

#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdlib>

#include "app/main_form.h"
#include "profile/person.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // A directory entry's name: 1 to 255 bytes, no "/" and no NUL, not "."
    // or "..".
    std::string name = input.ConsumeRandomLengthString(255);
    for (char& c : name)
        if (c == '/' || c == '\0') c = '_';
    if (name.empty() || name == "." || name == "..") return 0;
    const std::string contents = input.ConsumeRemainingBytesAsString();

    const std::string folder = FuzzPath("Downloaded/Temp/");
    WriteFuzzFile(folder + name, contents);
    {
        FuzzDialogs dialogs;
        TMainForm form(dialogs);
        form.programFolder = FuzzProgramFolder();
        form.person = std::make_unique<TPerson>(form.programFolder);
        {
            const InProgramFolder here;
            form.AddMp3File(name, folder);
        }
        if (form.MyMp3Files.Count() > 1) std::abort();
        if (form.MyMp3Files.Count() == 1) {
            const TListItem& row = form.MyMp3Files.Item(0);
            if (row.subItems.size() != 8 || row.subItems[6] != name || row.subItems[7] != folder) std::abort();
        }
    }
    ::unlink((folder + name).c_str());
    ClearFuzzLogs();
    FlushFuzzEvents();
    return 0;
}
