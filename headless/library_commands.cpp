#include "headless/library_commands.h"

#include "app/main_form.h"

ConsoleCommand ScanCommand() {
    return {"scan", "",
            [](TMainForm& form, const std::string&, const auto&, const auto&) { form.SearchMyMp3ButtonClick(); }};
}
