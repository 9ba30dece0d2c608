#pragma once
// "Serveriu sarasas": fetches the server index over HTTP, lists the servers,
// probes each for its user count, and hands the confirmed row back.

#include <QTimer>
#include <memory>
#include <string>

#include "components/component.h"
#include "components/form.h"
#include "components/list_view.h"
#include "net/http_client.h"
#include "net/tw_socket.h"
#include "platform/user_text.h"

class TDialogs;
class SavedFile;

class TServerListForm : public TForm {
    Q_OBJECT
public:
    TServerListForm(TDialogs& dialogs, std::string folder, QObject* parent = nullptr);
    ~TServerListForm() override;

    static constexpr const char* kCaption = QT_TRANSLATE_NOOP("TServerListForm", "Serveriu sarasas");
    static constexpr const char* kProbePort = "1501";
    // A probe that has neither answered nor closed by then counts as down.
    static constexpr int kProbeTimeLimitMs = 3000;
    // A server index is a few lines per server; anything past this is not one.
    static constexpr long kMaxIndexBytes = 4 * 1024 * 1024;

    TListView ServerListView;
    TLabel Label1{Translate("TServerListForm", "Registruotu serveriu sarasas")};
    TLabel Label2{Translate("TServerListForm", "Pasirinkite serveri ir paspauskite Ok")};
    TLabel Label3;
    // Whether the chosen server is taken at once at the next start.
    TCheck RememberCheck{Translate("TServerListForm", "Kita karta jungtis prie sio serverio iskart")};
    TButton BitBtn1{Translate("TServerListForm", "OK")};
    TButton BitBtn2{Translate("TServerListForm", "Cancel")};

    THttpCli ServerListHttpCli;
    TWSocket ServerInfoSocket;
    QTimer WaitTimer, DataReadTimer, ButtonTimer, ServerInfoTimer;
    QTimer ProbeLimitTimer;

    std::string folder;
    int probeTicks = 0;
    std::string chosenAddress, chosenName, chosenCity;
    // The server to offer first: its row goes to the top, selected.
    std::string preferredAddress;
    bool chosen = false;
    // The probe pass found no unprobed row (set once, with probingFinished).
    bool probingOver = false;

    void BitBtn1Click();
    void BitBtn2Click() { Close(mrCancel); }
    void ServerListViewDblClick();

    void WaitTimerTimer();
    void ServerListHttpCliDocBegin(THttpCli* sender);
    void ServerListHttpCliDocData(THttpCli* sender, const char* data, int length);
    void ServerListHttpCliRequestDone(THttpCli* sender, THttpRequest request, int error);
    void DataReadTimerTimer();
    void ServerInfoTimerTimer();
    void ServerInfoSocketDataAvailable(TWSocket* sender, int error);
    void ServerInfoSocketSessionClosed(TWSocket* sender, int error);
    void ServerInfoSocketDnsLookupDone(TWSocket* sender, int error);
    void ServerInfoSocketError(TWSocket* sender);
    void ServerInfoSocketBgException(TWSocket* sender, const std::exception& e, bool& canClose);
    void ServerInfoSocketSocksError(TWSocket* sender, int error, const std::string& message);
    void ButtonTimerTimer();
    void ProbeLimitTimerTimer();

    // Temp/servlist.txt under the program folder.
    std::string IndexPath() const;

signals:
    void probingFinished();

private:
    void IndexFileError();
    void OfferPreferredFirst();
    // Rows whose address is the probe socket's, without regard to case.
    template <class Fn>
    void ForProbedRows(Fn fn);
    void SetProbeResult(const std::string& text, bool onlyIfEmpty);
    void EnableServerInfoTimer();
    void Shutdown();

    TDialogs& dialogs_;
    std::string probeReply_;  // what the current probe has said so far
    long indexBytes_ = 0;
    std::unique_ptr<SavedFile> indexFile_;  // the index being fetched
};
