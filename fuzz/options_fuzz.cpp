// Temp/options.dat as it may be found: any bytes, read when the
// configuration dialog opens.

#include "profile/config_form.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzPath("Temp/options.dat");
    WriteFuzzFile(path, {reinterpret_cast<const char*>(data), size});
    FuzzDialogs dialogs;
    TConfigForm form(dialogs, FuzzProgramFolder());
    form.FormCreate();
    FlushFuzzEvents();
    return 0;
}
