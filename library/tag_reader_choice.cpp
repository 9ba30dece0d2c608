#include "library/tag_reader_choice.h"

#include <strings.h>

#include "platform/settings.h"

TagReaderChoice ChosenTagReader() {
    const std::string value = Setting("SONDREL_TAGS", "");
    return ::strcasecmp(value.c_str(), "full") == 0 ? TagReaderChoice::Full : TagReaderChoice::Faithful;
}
