#pragma once
// "Serveriu sarasas": fetches the server index over HTTP, lists the servers,
// probes each for its user count, and hands the confirmed row back.

#include "components/component.h"
#include "components/form.h"
#include "components/list_view.h"

#include <string>

class TDialogs;

class TServerListForm : public TForm {
    Q_OBJECT
public:
    TServerListForm(TDialogs& dialogs, std::string folder, QObject* parent = nullptr);

    static constexpr const char* kCaption = "Serveriu sarasas";

    TListView ServerListView;
    TLabel Label1{"Registruotu serveriu sarasas"};
    TLabel Label2{"Pasirinkite serveri ir paspauskite Ok"};
    TLabel Label3;
    TButton BitBtn1{"OK"};
    TButton BitBtn2{"Cancel"};

    std::string folder;
    int probeTicks = 0;
    std::string chosenAddress, chosenName, chosenCity;
    bool chosen = false;

    void BitBtn1Click();
    void BitBtn2Click() { Close(mrCancel); }
    void ServerListViewDblClick();

private:
    TDialogs& dialogs_;
};
