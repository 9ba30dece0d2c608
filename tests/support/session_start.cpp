#include "support/session_start.h"

#include "app/main_form.h"
#include "support/scripted_index_server.h"
#include "support/wait.h"

void QuietTimers(TMainForm& form) {
    for (QTimer* t : {&form.ConnectTimer, &form.BannerRefresh, &form.Mp3RefreshTimer, &form.Mp3ReceiveRetryTimer,
                      &form.ButtonTimer})
        t->stop();
}

bool ConnectAndLogIn(TMainForm& form, const ScriptedIndexServer& server, int timeoutMs) {
    form.serverAddress = server.address();
    form.ConnectTimerTimer();
    return WaitUntil(
        [&] {
            return form.requestState == -1 && form.MyClient.State() == wsConnected &&
                   form.SearchClient.State() == wsConnected;
        },
        timeoutMs);
}
