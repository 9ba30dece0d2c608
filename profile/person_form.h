#pragma once
// "Vartotojo nustatymai": the profile dialog, editing the live record in place.

#include "components/combo_box.h"
#include "components/component.h"
#include "components/form.h"
#include "platform/user_text.h"

class TDialogs;
class TPerson;

class TPersonForm : public TForm {
    Q_OBJECT
public:
    TPersonForm(TDialogs& dialogs, TPerson* person, QObject* parent = nullptr);

    static constexpr const char* kCaption = QT_TRANSLATE_NOOP("TPersonForm", "Vartotojo nustatymai");
    static constexpr const char* kHeading = QT_TRANSLATE_NOOP("TPersonForm", "Iveskite savo duomenis");
    static const std::vector<std::string>& Cities();

    TEdit Edit1;  // "Vardas"
    TEdit Edit2;  // "E-Mail adresas"
    TEdit Edit3;  // "Slaptazodis", shown as "*"
    TCheck RadioButton1{Translate("TPersonForm", "Vyras")};
    TCheck RadioButton2{Translate("TPersonForm", "Moteris")};
    TComboBox cityBox;
    TButton BitBtn1{Translate("TPersonForm", "OK")};
    TButton BitBtn2{Translate("TPersonForm", "Cancel")};

    bool saved = false;

    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    // Radio buttons exclude each other, as the window's would.
    void checkRadio(int which);

private:
    // The label of the first edit holding ":" or "|", or null.
    const char* FieldWithSeparator() const;

    TDialogs& dialogs_;
    TPerson* person_;
};

// The C library's atoi: leading blanks, an optional sign, the digits after it.
int AtoiLike(const std::string& text);
