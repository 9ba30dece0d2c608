// The dialogs show their forms' controls and end as their forms say; the
// profile and configuration windows write their files through the forms.

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <cstdlib>

#include "gui/server_list_dialog.h"
#include "profile/person.h"
#include "session/server_list_form.h"
#include "support/loopback.h"
#include "support/scripted_dialogs.h"
#include "support/wait.h"
#include "window_fixture.h"

namespace {

template <class W>
W* In(QWidget* dialog, const char* name) {
    W* widget = dialog->findChild<W*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

bool ShowsText(QWidget* dialog, const QString& text) {
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->text() == text) return true;
    return false;
}

void Retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    Type(edit, text);
}

QPoint RowCenter(QTreeView* view, int row) {
    return view->visualRect(view->model()->index(row, 1)).center();
}

}  // namespace

TEST_F(WindowTest, ProfileDialogShowsTheProfileAndItsOkSavesIt) {
    bool driven = false;
    OnNextModal([&](QWidget* dialog) {
        driven = true;
        Shot(dialog, "person");
        EXPECT_EQ(dialog->windowTitle(), "Vartotojo nustatymai");
        for (const char* text :
             {"Iveskite savo duomenis", "Vardas", "E-Mail adresas", "Slaptazodis", "Lytis", "Miestas"})
            EXPECT_TRUE(ShowsText(dialog, text)) << text;
        auto* name = In<QLineEdit>(dialog, "Edit1");
        auto* password = In<QLineEdit>(dialog, "Edit3");
        auto* city = In<QComboBox>(dialog, "cityBox");
        auto* man = In<QRadioButton>(dialog, "RadioButton1");
        auto* woman = In<QRadioButton>(dialog, "RadioButton2");
        EXPECT_EQ(name->text(), "Jonas");
        EXPECT_EQ(In<QLineEdit>(dialog, "Edit2")->text(), "jonas@pastas.lt");
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        EXPECT_EQ(city->count(), 54);
        EXPECT_FALSE(city->isEditable());
        EXPECT_EQ(city->currentText(), "Kaunas");
        EXPECT_EQ(man->text(), "Vyras");
        EXPECT_EQ(woman->text(), "Moteris");
        EXPECT_TRUE(man->isChecked());

        Retype(name, "Vardenis");
        Retype(In<QLineEdit>(dialog, "Edit2"), "v@p.lt");
        Retype(password, "nauja");
        woman->click();
        EXPECT_TRUE(woman->isChecked());
        EXPECT_FALSE(man->isChecked());
        city->setCurrentIndex(city->findText("Vilnius"));
        In<QPushButton>(dialog, "BitBtn1")->click();
    });
    Find<QAction>("UserButton")->trigger();
    EXPECT_TRUE(driven);
    EXPECT_EQ(sandbox.read("Temp/person.txt"), "Vardenis\nv@p.lt\nnauja\nVilnius\n0\n");
    EXPECT_EQ(form->person->name, "Vardenis");
}

TEST_F(WindowTest, ClosingTheProfileDialogsFrameIsCancel) {
    const std::string before = sandbox.read("Temp/person.txt");
    OnNextModal([&](QWidget* dialog) {
        Retype(In<QLineEdit>(dialog, "Edit1"), "Kitas");
        dialog->close();
    });
    Find<QAction>("UserButton")->trigger();
    EXPECT_EQ(sandbox.read("Temp/person.txt"), before);
    EXPECT_EQ(form->person->name, "Jonas");
}

TEST_F(WindowTest, ConfigurationDialogShowsTheFolderAndItsOkStoresTheTypedOne) {
    bool driven = false;
    OnNextModal([&](QWidget* dialog) {
        driven = true;
        Shot(dialog, "config");
        EXPECT_EQ(dialog->windowTitle(), "Konfiguracija");
        EXPECT_TRUE(ShowsText(dialog, "Priimtu Mp3 bylu direktorija"));
        auto* folder = In<QLineEdit>(dialog, "downloadDir");
        EXPECT_EQ(folder->text().toStdString(), sandbox.folder() + "/Downloaded");
        EXPECT_EQ(In<QPushButton>(dialog, "SpeedButton1")->text(), "Surasti");
        EXPECT_EQ(In<QPushButton>(dialog, "Button2")->text(), "Cancel");
        Retype(folder, "/srv/muzika");
        In<QPushButton>(dialog, "Button1")->click();
    });
    Find<QAction>("ToolButton2")->trigger();
    EXPECT_TRUE(driven);
    EXPECT_EQ(sandbox.read("Temp/options.dat"), "DOWNLOADDIR;/srv/muzika\n");
}

TEST_F(WindowTest, TheServerIndexAddressIsSetInTheConfigurationDialogWithoutATerminal) {
    setenv("SONDREL_CONFIG", sandbox.path("sondrel.conf").c_str(), 1);
    unsetenv("SONDREL_SERVER_INDEX_URL");
    bool driven = false;
    OnNextModal([&](QWidget* dialog) {
        driven = true;
        EXPECT_TRUE(ShowsText(dialog, "Serveriu indekso adresas"));
        auto* address = In<QLineEdit>(dialog, "serverIndexUrl");
        EXPECT_EQ(address->text().toStdString(), "http://www.sondrel.lt/pelkor/servlist.txt");
        Retype(address, "http://192.0.2.10:8080/pelkor/servlist.txt");
        Shot(dialog, "config-server-index");
        In<QPushButton>(dialog, "Button1")->click();
    });
    Find<QAction>("ToolButton2")->trigger();
    EXPECT_TRUE(driven);
    EXPECT_EQ(sandbox.read("sondrel.conf"), "SONDREL_SERVER_INDEX_URL=http://192.0.2.10:8080/pelkor/servlist.txt\n");
    unsetenv("SONDREL_CONFIG");
    unsetenv("SONDREL_SERVER_INDEX_URL");
}

TEST_F(WindowTest, AboutBoxFromTheMenu) {
    bool driven = false;
    OnNextModal([&](QWidget* dialog) {
        driven = true;
        Shot(dialog, "about");
        EXPECT_EQ(dialog->windowTitle(), "About");
        EXPECT_TRUE(ShowsText(dialog, "Sondrel - versija 1.0 ( 2002 )"));
        auto* ok = In<QPushButton>(dialog, "Button1");
        EXPECT_EQ(ok->text(), "OK");
        ok->click();
    });
    Find<QAction>("Apie1")->trigger();
    EXPECT_TRUE(driven);
}

TEST_F(WindowTest, ServerListDialogListsServersAndDoubleClickChoosesOne) {
    // Nothing is fetched here: the rows are the test's own.
    setenv("SONDREL_SERVER_INDEX_URL", ("http://" + TestLoopbackAddress() + ":9/pelkor/servlist.txt").c_str(), 1);
    ScriptedDialogs formDialogs;
    TServerListForm serverForm(formDialogs, sandbox.folder());
    serverForm.WaitTimer.stop();
    serverForm.ServerListView.Add({"Pirmas", {"Kaunas", "127.0.0.5", "12"}, 0});
    serverForm.ServerListView.Add({"Antras", {"Vilnius", "127.0.0.6", "Nedirba"}, 0});

    ServerListDialog dialog(serverForm, window.get());
    bool driven = false;
    OnNextModal([&](QWidget* shown) {
        driven = true;
        Shot(shown, "servers");
        EXPECT_EQ(shown->windowTitle(), "Serveriu sarasas");
        EXPECT_EQ(shown->minimumSize(), shown->maximumSize());  // fixed size
        const QRect frame = window->geometry();
        const QRect middle =
            frame.adjusted(frame.width() / 4, frame.height() / 4, -frame.width() / 4, -frame.height() / 4);
        EXPECT_TRUE(middle.contains(shown->geometry().center()));  // centred on the main window
        EXPECT_TRUE(ShowsText(shown, "Registruotu serveriu sarasas"));
        EXPECT_TRUE(ShowsText(shown, "Pasirinkite serveri ir paspauskite Ok"));
        auto* list = In<QTreeView>(shown, "ServerListView");
        EXPECT_EQ(HeaderTexts(list),
                  (std::vector<std::string>{"Serverio pavadinimas", "Miestas", "Adresas", "Vartotoju serveryje"}));
        std::vector<int> widths;
        for (int i = 0; i < 3; ++i) widths.push_back(list->header()->sectionSize(i));
        EXPECT_EQ(widths, (std::vector<int>{140, 80, 150}));
        EXPECT_GE(list->header()->sectionSize(3), 100);  // and whatever room is left
        EXPECT_EQ(list->model()->headerData(3, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        EXPECT_EQ(list->model()->index(0, 3).data().toString(), "12");
        auto* ok = In<QPushButton>(shown, "BitBtn1");
        EXPECT_FALSE(ok->isEnabled());
        Click(list->viewport(), RowCenter(list, 1));
        EXPECT_TRUE(WaitUntil([ok] { return ok->isEnabled(); }));
        DoubleClick(list->viewport(), RowCenter(list, 1));
    });
    dialog.Run();
    unsetenv("SONDREL_SERVER_INDEX_URL");
    EXPECT_TRUE(driven);
    EXPECT_TRUE(serverForm.chosen);
    EXPECT_EQ(serverForm.chosenAddress, "127.0.0.6");
    EXPECT_EQ(serverForm.chosenName, "Antras");
    EXPECT_EQ(serverForm.chosenCity, "Vilnius");
}
