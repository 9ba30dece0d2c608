#include "headless/library_commands.h"

#include "app/main_form.h"

ConsoleCommand ScanCommand() {
    return {"scan", "", [](TMainForm& form, const std::string&, const ConsoleReply& reply) {
                if (!form.SearchMyMp3Button.Enabled()) {
                    reply.err("scan: a scan is already running");
                    return;
                }
                form.SearchMyMp3ButtonClick();
                reply.out("scan: started");
            }};
}
