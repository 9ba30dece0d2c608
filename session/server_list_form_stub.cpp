// Placeholder until the server list lands.
#include "session/server_list_form.h"

TServerListForm::TServerListForm(TDialogs& dialogs, std::string folder_, QObject* parent)
    : TForm(parent),
      ServerListView({{"Serverio pavadinimas", 140}, {"Miestas", 80}, {"Adresas", 150},
                      {"Vartotoju serveryje", 100, TListColumn::Center}}),
      folder(std::move(folder_)),
      dialogs_(dialogs) {
    BitBtn1.setEnabled(false);
}
void TServerListForm::BitBtn1Click() {}
void TServerListForm::ServerListViewDblClick() {}
