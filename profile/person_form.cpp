#include "profile/person_form.h"

#include <strings.h>

#include <cctype>
#include <climits>
#include <utility>

#include "platform/dialogs.h"
#include "profile/person.h"

const std::vector<std::string>& TPersonForm::Cities() {
    static const std::vector<std::string> cities = {
        "Akmene",      "Alytus",      "Anyksciai", "Birstonas",   "Birzai",      "Druskininkai", "Elektrenai",
        "Ignalina",    "Jonava",      "Joniskis",  "Jurbarkas",   "Kaisiadorys", "Kalvarija",    "Kaunas",
        "Kazlu Ruda",  "Kelme",       "Kedainiai", "Klaipeda",    "Kretinga",    "Kupiskis",     "Lazdijai",
        "Marijampole", "Mazeikiai",   "Moletai",   "Neringa",     "Pagegiai",    "Pakruojis",    "Palanga",
        "Panevezys",   "Pasvalys",    "Plunge",    "Prienai",     "Radviliskis", "Raseiniai",    "Rietavas",
        "Rokiskis",    "Skuodas",     "Sakiai",    "Salcininkai", "Siauliai",    "Silale",       "Silute",
        "Sirvintos",   "Svencionys",  "Taurage",   "Telsiai",     "Trakai",      "Ukmerge",      "Utena",
        "Varena",      "Vilkaviskis", "Vilnius",   "Visaginas",   "Zarasai"};
    return cities;
}

int AtoiLike(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX) value = INT_MAX + 1LL;  // saturate: only 1 matters to the callers
    }
    return static_cast<int>(negative ? -value : (value > INT_MAX ? INT_MAX : value));
}

TPersonForm::TPersonForm(TDialogs& dialogs, TPerson* person, QObject* parent)
    : TForm(parent), cityBox(Cities()), dialogs_(dialogs), person_(person) {
    RadioButton1.setChecked(true);
}

void TPersonForm::checkRadio(int which) {
    RadioButton1.setChecked(which == 1);
    RadioButton2.setChecked(which == 2);
}

void TPersonForm::FormShow() {
    cityBox.setItemIndex(0);
    if (!person_) {
        dialogs_.showMessage(Translate("TPersonForm", "Negaliu atidaryti asmens bylos"),
                             Translate("TPersonForm", "Klaida!"), TMsgIcon::Error);
        Close(mrCancel);
        return;
    }
    Edit1.setText(person_->name);
    Edit2.setText(person_->email);
    Edit3.setText(person_->password);
    checkRadio(AtoiLike(person_->sex) == 1 ? 1 : 2);
    int match = -1;
    for (int i = 0; i < static_cast<int>(Cities().size()); ++i)
        if (strcasecmp(Cities()[i].c_str(), person_->city.c_str()) == 0) {
            match = i;
            break;
        }
    cityBox.setItemIndex(match);
}

// The login line joins the fields with ":" and the lists the server keeps use
// "|": either character in a field would shift every field after it.
const char* TPersonForm::FieldWithSeparator() const {
    const std::pair<const TEdit*, const char*> fields[] = {{&Edit1, QT_TRANSLATE_NOOP("TPersonForm", "Vardas")},
                                                           {&Edit2, QT_TRANSLATE_NOOP("TPersonForm", "E-Mail adresas")},
                                                           {&Edit3, QT_TRANSLATE_NOOP("TPersonForm", "Slaptazodis")}};
    for (const auto& [edit, label] : fields)
        if (edit->Text().find_first_of(":|") != std::string::npos) return label;
    return nullptr;
}

void TPersonForm::BitBtn1Click() {
    // The server knows a user only by a name: without one nothing can be
    // shared or searched.
    if (Edit1.Text().find_first_not_of(" \t") == std::string::npos) {
        dialogs_.showMessage(
            Translate("TPersonForm", "Iveskite vartotojo varda: be jo negalima prisijungti prie serverio"),
            Translate("TPersonForm", "Klaida!"), TMsgIcon::Error);
        return;
    }
    if (const char* label = FieldWithSeparator()) {
        dialogs_.showMessage(FillArgs(Translate("TPersonForm", "Lauke \"%1\" negali buti simboliu \":\" ir \"|\""),
                                      {Translate("TPersonForm", label)}),
                             Translate("TPersonForm", "Klaida!"), TMsgIcon::Error);
        return;
    }
    saved = true;
    if (person_) {
        person_->name = Edit1.Text();
        person_->email = Edit2.Text();
        person_->password = Edit3.Text();
        person_->city = cityBox.Text();
        if (RadioButton1.Checked()) person_->sex = "1";
        if (RadioButton2.Checked()) person_->sex = "0";
    }
    Close(mrOk);
}

void TPersonForm::BitBtn2Click() {
    Close(mrCancel);
}
