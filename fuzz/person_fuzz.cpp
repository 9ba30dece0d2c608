// Temp/person.txt as it may be found: any bytes.

#include <cstdlib>

#include "profile/person.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteFuzzFile(FuzzPath("Temp/person.txt"), {reinterpret_cast<const char*>(data), size});
    TPerson person(FuzzProgramFolder());
    person.load();
    // Lines are read into a fixed buffer: no field is longer than it.
    for (const std::string* field : {&person.name, &person.email, &person.password, &person.city, &person.sex})
        if (field->size() > 1023) std::abort();
    return 0;
}
