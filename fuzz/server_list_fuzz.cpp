// The server index as the web server sends it: the body in pieces through
// the HTTP client's events into Temp/servlist.txt, then read into the list.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "session/server_list_form.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    FuzzDialogs dialogs;
    {
        TServerListForm form(dialogs, FuzzProgramFolder());
        form.WaitTimer.stop();  // no fetch: the bytes come from the input
        form.ServerListHttpCliDocBegin(&form.ServerListHttpCli);
        for (const std::string& piece : CutIntoPieces(input, THttpCli::kBufferSize - 1))
            form.ServerListHttpCliDocData(&form.ServerListHttpCli, piece.c_str(), static_cast<int>(piece.size()));
        form.DataReadTimerTimer();
        form.ServerInfoTimer.stop();  // no probes: they would go to the listed addresses
        for (int row = 0; row < form.ServerListView.Count(); ++row) {
            const TListItem& item = form.ServerListView.Item(row);
            if (item.subItems.size() != 3 || item.subItems[1].find('.') == std::string::npos) std::abort();
            if (item.caption.size() > 1023 || item.subItems[0].size() > 1023 || item.subItems[1].size() > 1023)
                std::abort();
        }
        form.ServerListView.setSelected(form.ServerListView.Count() - 1);
        form.BitBtn1Click();
    }
    FlushFuzzEvents();
    return 0;
}
