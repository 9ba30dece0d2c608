// The main window shows every control of the form with its texts, follows
// the form's changes and hands the user's actions to the form's handlers.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>

#include "components/list_view.h"
#include "gui/chat_view.h"
#include "gui/list_view_widget.h"
#include "support/loopback.h"
#include "support/wait.h"
#include "window_fixture.h"

namespace {

bool HasLabel(QWidget* parent, const char* text) {
    for (QLabel* label : parent->findChildren<QLabel*>())
        if (label->text() == text) return true;
    return false;
}

QString Cell(QTreeView* view, int row, int column) {
    return view->model()->index(row, column).data().toString();
}

QImage RowPicture(QTreeView* view, int row) {
    return view->model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
}

TEST_F(WindowTest, TheTrayMenuShowsConnectsOrDisconnectsAndQuits) {
    auto* tray = window->findChild<QSystemTrayIcon*>();
    QMenu* menu = tray->contextMenu();
    auto texts = [&] {
        emit menu->aboutToShow();
        std::vector<std::string> items;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                items.push_back(action->text().toStdString() + (action->isEnabled() ? "" : " (off)"));
        return items;
    };
    form->ConnectButton.setEnabled(true);
    form->DisconnectButton.setEnabled(false);
    // Off screen there is no notification area: nothing may hide the window.
    EXPECT_EQ(texts(), (std::vector<std::string>{"Slepti langa (off)", "Prisijungti", "Baigti"}));
    emit tray->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window->isVisible());

    form->ConnectButton.setEnabled(false);
    form->DisconnectButton.setEnabled(true);
    form->serverAddress = "127.0.0.9";
    EXPECT_EQ(texts(), (std::vector<std::string>{"Slepti langa (off)", "Atsijungti", "Baigti"}));
    menu->findChild<QAction*>("TrayConnect")->trigger();
    EXPECT_EQ(form->serverAddress, "");  // the Disconnect button's handler forgets the server

    form->DisconnectButton.setEnabled(false);  // neither possible now (a connection is being made)
    EXPECT_EQ(texts(), (std::vector<std::string>{"Slepti langa (off)", "Prisijungti (off)", "Baigti"}));

    window->hide();
    EXPECT_EQ(texts()[0], "Rodyti langa");
    menu->findChild<QAction*>("TrayShow")->trigger();
    EXPECT_TRUE(window->isVisible());

    bool closed = false;
    QObject::connect(window.get(), &MainWindow::closed, [&] { closed = true; });
    menu->findChild<QAction*>("TrayQuit")->trigger();
    EXPECT_TRUE(closed);
}

}  // namespace

TEST_F(WindowTest, FrameHasCaptionSizeMenuToolBarPagesAndStatusBar) {
    EXPECT_EQ(window->windowTitle(), "Sondrel ver. 1.0 Beta Build ( 11 )");
    EXPECT_EQ(window->size(), QSize(700, 570));
    EXPECT_EQ(window->minimumSize(), QSize(655, 500));

    std::vector<std::pair<std::string, std::string>> menus;
    for (QAction* menu : window->menuBar()->actions())
        for (QAction* item : menu->menu()->actions())
            menus.emplace_back(menu->text().toStdString(), item->text().toStdString());
    EXPECT_EQ(menus, (std::vector<std::pair<std::string, std::string>>{{"Programa", "Baigti"}, {"Pagalba", "Apie"}}));

    std::vector<std::string> tools;
    for (QAction* action : Find<QToolBar>("ToolBar1")->actions())
        tools.push_back(
            action->isSeparator() ? "|" : action->objectName().toStdString() + ":" + action->toolTip().toStdString());
    EXPECT_EQ(tools, (std::vector<std::string>{"ExitButton:Baigti Darba", "|", "ConnectButton:Prisijungti",
                                               "DisconnectButton:Atsijungti", "|", "UserButton:", "ToolButton2:"}));

    std::vector<std::string> pages;
    for (int i = 0; i < window->Pages()->count(); ++i) pages.push_back(window->Pages()->tabText(i).toStdString());
    EXPECT_EQ(pages, (std::vector<std::string>{"Online MP3 Biblioteka", "Mano MP3", "Bylu siuntimai",
                                               "Vartotoju pokalbiai", "Debug Page"}));
    EXPECT_EQ(window->Pages()->currentIndex(), 0);

    EXPECT_EQ(window->statusBar()->findChildren<QLabel*>().size(), 4);
    form->StatusBar1.setPanel(2, "Prisijungta");
    EXPECT_EQ(Find<QLabel>("StatusBar1Panel2")->text(), "Prisijungta");

    auto* tray = window->findChild<QSystemTrayIcon*>();
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->toolTip(), "Sondrel");
    ASSERT_NE(tray->contextMenu(), nullptr);
}

TEST_F(WindowTest, SearchPageHoldsTheQueryPanelResultListAndBar) {
    EXPECT_EQ(Find<QGroupBox>("QueryPanel")->title(), "Pieskos parametrai");
    for (const char* caption : {"Atlikejas", "Daina", "Albumas", "Kokybe", "Dydis", "Rezultatai"})
        EXPECT_TRUE(HasLabel(Find<QGroupBox>("QueryPanel"), caption)) << caption;

    struct Combo {
        const char* name;
        int count;
        std::vector<const char*> some;  // the first items
        int current;
    };
    const Combo combos[] = {
        {"artistBox", 37, {"< pasirinkite >", "A", "B"}, 0},
        {"songBox", 37, {"< pasirinkite >", "A"}, 0},
        {"albumBox", 37, {"< pasirinkite >", "A"}, 0},
        {"qualityBox", 5, {"<visi>", "< 96 kbit", "< 128 kbit", "< 192 kbit", "< 386 kbit"}, 0},
        {"sizeBox", 11, {"<visi>", "< 1 MB", "< 2 MB"}, 0},
        {"resultBox", 5, {"10", "20", "50", "100", "200"}, 2},
    };
    for (const Combo& c : combos) {
        auto* combo = Find<QComboBox>(c.name);
        ASSERT_NE(combo, nullptr) << c.name;
        EXPECT_FALSE(combo->isEditable()) << c.name;
        EXPECT_EQ(combo->count(), c.count) << c.name;
        for (size_t i = 0; i < c.some.size(); ++i) EXPECT_EQ(combo->itemText(int(i)), c.some[i]) << c.name;
        EXPECT_EQ(combo->currentIndex(), c.current) << c.name;
    }
    EXPECT_EQ(Find<QComboBox>("artistBox")->itemText(26), "Z");
    EXPECT_EQ(Find<QComboBox>("artistBox")->itemText(36), "9");
    EXPECT_EQ(Find<QComboBox>("sizeBox")->itemText(10), "< 10 MB");

    EXPECT_EQ(HeaderTexts(Find<QTreeView>("foundMp3List")),
              (std::vector<std::string>{"Vartotojas", "Atlikejas", "Daina", "Albumas", "Metai", "Kokybe", "Dydis",
                                        "Komentaras", "Bylos pavadinimas"}));
    EXPECT_EQ(Find<QPushButton>("searchButton")->text(), "Vykdyti Paieska");
    EXPECT_EQ(Find<QPushButton>("CleanupQueryButton")->toolTip(), "Isvalyti paieskos parametrus");
    EXPECT_EQ(Find<QPushButton>("downloadButton")->text(), "Atsisiusti");
    EXPECT_EQ(Find<QPushButton>("Mp3ByUserButton")->text(), "Sio vartotojo siulomos bylos");
    EXPECT_EQ(Find<QLabel>("statusLabel")->text(), "Not Connected");
    auto* next = Find<QPushButton>("NextResultsButton");
    auto* previous = Find<QPushButton>("PrevResultsButton");
    EXPECT_EQ(next->text(), ">>>");
    EXPECT_EQ(next->toolTip(), "Sekantys rezultatai");
    EXPECT_EQ(previous->text(), "<<<");
    EXPECT_EQ(previous->toolTip(), "Grizti prie buvusiu rezultatu");
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(previous->isEnabled());
}

TEST_F(WindowTest, OtherPagesHoldTheirListsHeadingsAndButtons) {
    EXPECT_EQ(HeaderTexts(Find<QTreeView>("MyMp3Files")),
              (std::vector<std::string>{"Atlikejas", "Daina", "Albumas", "Metai", "Kokybe", "Dydis", "Komentaras",
                                        "Bylos pavadinimas", "Bylos kelias"}));
    EXPECT_EQ(Find<QLabel>("FindLabel")->text(), "Viso siulomu bylu: 0");
    EXPECT_EQ(Find<QPushButton>("listenToMyMp3")->text(), "Klausytis");
    EXPECT_EQ(Find<QPushButton>("SearchMyMp3Button")->text(), "Surasti");

    QWidget* transfers = window->Pages()->widget(2);
    EXPECT_TRUE(HasLabel(transfers, "Priimamos bylos"));
    EXPECT_TRUE(HasLabel(transfers, "Siunciamos bylos"));
    EXPECT_EQ(HeaderTexts(Find<QTreeView>("downloadListView")),
              (std::vector<std::string>{"ID", "Vartotojas", "Mp3 byla", "Dydis", "Priimta", "%", "Online Laikas",
                                        "Greitis", "Status", "Priezastis"}));
    EXPECT_EQ(HeaderTexts(Find<QTreeView>("UploadListView")),
              (std::vector<std::string>{"ID", "Vartotojas", "Mp3 byla", "Dydis", "Nusiusta", "%", "Online Laikas",
                                        "Greitis", "Status", "Priezastis"}));
    for (const char* name : {"downloadListView", "UploadListView"})
        EXPECT_FALSE(Find<QTreeView>(name)->header()->sectionsClickable()) << name;
    const std::pair<const char*, const char*> buttons[] = {{"CancelDownloadButton", "Nutraukti"},
                                                           {"ResumeDownloadButton", "Testi"},
                                                           {"PauseDownloadButton", "Sustabdyti"},
                                                           {"SpeedButton1", "Isvalyti atsiustas"},
                                                           {"SpeedButton2", "Priimtos bylos"}};
    for (auto [name, text] : buttons) EXPECT_EQ(Find<QPushButton>(name)->text(), text) << name;
    EXPECT_EQ(Find<QLabel>("downloadLabel")->text(), "Not Connected");

    QWidget* chat = window->Pages()->widget(3);
    EXPECT_TRUE(HasLabel(chat, "IRC #Sondrel"));
    EXPECT_TRUE(HasLabel(chat, "Sveiki atvyke i Sondrel vartotoju pokalbius!"));
    auto* chatView = window->findChild<ChatView*>();
    ASSERT_NE(chatView, nullptr);
    const std::string chatAddress = "http://" + TestLoopbackAddress() + ":9/kelmo/index-js.html?nick=Jonas";
    form->ChatBrowser.Navigate(chatAddress);
    EXPECT_EQ(chatView->Address().toStdString(), chatAddress);
}

TEST_F(WindowTest, DebugPageFollowsTheNewestLine) {
    auto* debug = Find<QListView>("debugListBox");
    ASSERT_NE(debug, nullptr);
    form->LogDebug("pirmas");
    form->LogDebug("antras");
    const int last = form->debugListBox.Count() - 1;
    EXPECT_EQ(debug->currentIndex().row(), last);
    EXPECT_TRUE(debug->currentIndex().data().toString().endsWith(" antras"));
}

TEST_F(WindowTest, ControlsFollowTheirModels) {
    form->statusLabel.setText("Connected");
    EXPECT_EQ(Find<QLabel>("statusLabel")->text(), "Connected");

    form->downloadButton.setEnabled(false);
    EXPECT_FALSE(Find<QPushButton>("downloadButton")->isEnabled());
    form->downloadButton.setEnabled(true);
    EXPECT_TRUE(Find<QPushButton>("downloadButton")->isEnabled());
    form->DisconnectButton.setEnabled(false);
    EXPECT_FALSE(Find<QAction>("DisconnectButton")->isEnabled());

    auto* artist = Find<QComboBox>("artistBox");
    form->artistBox.setItemIndex(3);
    EXPECT_EQ(artist->currentText(), "C");
    artist->setCurrentIndex(5);
    EXPECT_EQ(form->artistBox.Text(), "E");

    auto* search = Find<QLineEdit>("searchBox");
    form->searchBox.setEnabled(true);  // the query panel is off until a session is ready
    form->searchBox.setText("Foje");
    EXPECT_EQ(search->text(), "Foje");
    search->setFocus();
    Type(search, " Laisve");
    EXPECT_EQ(form->searchBox.Text(), "Foje Laisve");

    form->artistBox.setEnabled(true);
    form->artistBox.setColor(TColor::clSilver);
    EXPECT_EQ(artist->palette().color(QPalette::Base), QColor(192, 192, 192));
    form->artistBox.setColor(TColor::clWindow);
    EXPECT_EQ(artist->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    form->foundMp3List.setColor(TColor::clSilver);
    EXPECT_EQ(Find<QTreeView>("foundMp3List")->palette().color(QPalette::Base), QColor(192, 192, 192));

    form->SearchImage.setHeight(16);
    EXPECT_EQ(Find<QLabel>("SearchImage")->height(), 16);
    EXPECT_FALSE(Find<QLabel>("SearchImage")->isHidden());
    form->SearchImage.setHeight(0);
    EXPECT_TRUE(Find<QLabel>("SearchImage")->isHidden());
}

TEST_F(WindowTest, ListsShowRowsTextsPicturesWidthsAndSortMark) {
    auto* found = Find<QTreeView>("foundMp3List");
    // A name in UTF-8 and one in the Baltic code page both read as the user wrote them.
    form->foundMp3List.Add({"Jonas",
                            {"\xC5\xBD"
                             "algiris",
                             "Daina"},
                            0});
    form->foundMp3List.Add({"Petras",
                            {"\xDE"
                             "algiris",
                             "\xE0\xE8\xE6"},
                            0});
    EXPECT_EQ(Cell(found, 0, 1), QString::fromUtf8("Žalgiris"));
    EXPECT_EQ(Cell(found, 1, 1), QString::fromUtf8("Žalgiris"));
    EXPECT_EQ(Cell(found, 1, 2), QString::fromUtf8("ąčę"));
    EXPECT_EQ(found->header()->sectionSize(0), 120);
    EXPECT_EQ(found->header()->sectionSize(8), 250);
    EXPECT_TRUE(found->model()->index(0, 0).data(Qt::DecorationRole).isNull());  // results carry no picture

    // The sort mark sits where the form puts image 2.
    auto headerIcon = [](QTreeView* view, int column) {
        return view->model()->headerData(column, Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
    };
    auto* mine = Find<QTreeView>("MyMp3Files");
    EXPECT_FALSE(headerIcon(mine, 0).isNull());
    EXPECT_TRUE(headerIcon(mine, 3).isNull());
    form->MyMp3Files.setColumnImage(0, -1);
    form->MyMp3Files.setColumnImage(3, 2);
    EXPECT_TRUE(headerIcon(mine, 0).isNull());
    EXPECT_FALSE(headerIcon(mine, 3).isNull());

    // Transfer states each have a picture of their own.
    auto* downloads = Find<QTreeView>("downloadListView");
    for (int image : {0, 5, 6, 7}) form->downloadListView.Add({std::to_string(image), {}, image});
    std::vector<QImage> pictures;
    for (int row = 0; row < 4; ++row) {
        pictures.push_back(RowPicture(downloads, row));
        EXPECT_FALSE(pictures.back().isNull()) << row;
    }
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) EXPECT_NE(pictures[a], pictures[b]) << a << " " << b;
    form->downloadListView.setImageIndex(1, 6);
    EXPECT_EQ(RowPicture(downloads, 1), pictures[2]);
}

TEST_F(WindowTest, SelectionIsTheSameInTheListAndItsModel) {
    auto* found = Find<QTreeView>("foundMp3List");
    for (const char* user : {"Jonas", "Petras", "Ona"}) form->foundMp3List.Add({user, {"A"}, 0});
    form->foundMp3List.setEnabled(true);
    window->Pages()->setCurrentIndex(0);

    form->foundMp3List.setSelected(1);
    ASSERT_EQ(found->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(found->selectionModel()->selectedRows().first().row(), 1);

    const QRect third = found->visualRect(found->model()->index(2, 3));
    Click(found->viewport(), third.center());
    EXPECT_EQ(form->foundMp3List.Selected(), 2);
    EXPECT_EQ(found->selectionModel()->selectedRows().size(), 1);  // the whole row, once

    // A click beside the rows leaves none selected.
    Click(found->viewport(), QPoint(10, found->viewport()->height() - 5));
    EXPECT_EQ(form->foundMp3List.Selected(), -1);

    form->foundMp3List.setSelected(0);
    form->foundMp3List.Delete(0);
    RunEventsFor(50);
    EXPECT_EQ(form->foundMp3List.Selected(), -1);  // the next row does not take over
    EXPECT_TRUE(found->selectionModel()->selectedRows().isEmpty());
}

TEST_F(WindowTest, UserActionsReachTheFormsHandlers) {
    // The query panel's reset button.
    form->artistBox.setItemIndex(4);
    form->resultBox.setItemIndex(0);
    form->searchBox.setText("Foje");
    form->CleanupQueryButton.setEnabled(true);
    Find<QPushButton>("CleanupQueryButton")->click();
    EXPECT_EQ(Find<QComboBox>("artistBox")->currentIndex(), 0);
    EXPECT_EQ(Find<QComboBox>("resultBox")->currentText(), "50");
    EXPECT_EQ(Find<QLineEdit>("searchBox")->text(), "");

    // Enter in the search box runs the search.
    form->searchBox.setEnabled(true);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(Find<QLineEdit>("searchBox"), &enter);
    form->FindTimer.stop();
    EXPECT_EQ(Find<QLabel>("statusLabel")->text(), "Vykdome paieska...");
    EXPECT_FALSE(Find<QPushButton>("searchButton")->isEnabled());

    // A header click sorts the own files by that column and moves the mark there.
    form->MyMp3Files.Add({"B", {"antra", "", "", "", "", "", "b.mp3", "/m/"}, 0});
    form->MyMp3Files.Add({"A", {"pirma", "", "", "", "", "", "a.mp3", "/m/"}, 0});
    window->Pages()->setCurrentIndex(1);
    auto* mine = Find<QTreeView>("MyMp3Files");
    Click(mine->header()->viewport(), QPoint(mine->header()->sectionViewportPosition(1) + 20, 5));
    EXPECT_EQ(Cell(mine, 0, 1), "antra");
    EXPECT_FALSE(mine->model()->headerData(1, Qt::Horizontal, Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_TRUE(mine->model()->headerData(0, Qt::Horizontal, Qt::DecorationRole).value<QIcon>().isNull());

    // The tool bar's exit button closes the window through the form.
    int closed = 0;
    QObject::connect(window.get(), &MainWindow::closed, [&closed] { ++closed; });
    Find<QAction>("ExitButton")->trigger();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowTest, MenuQuitClosesTheWindow) {
    int closed = 0;
    QObject::connect(window.get(), &MainWindow::closed, [&closed] { ++closed; });
    Find<QAction>("Baigti1")->trigger();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowTest, MinimisingWithoutANotificationAreaKeepsTheWindowReachable) {
    if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "this desktop has a notification area";
    window->showMinimized();
    RunEventsFor(200);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(WindowTest, EveryPageDraws) {
    form->foundMp3List.Add({"Jonas", {"Foje", "Laisve", "Geriausios", "1994", "192", "4.1 MB", "", "laisve.mp3"}, 0});
    form->MyMp3Files.Add({"Foje", {"Laisve", "Geriausios", "1994", "192", "4.1 MB", "", "laisve.mp3", "/m/"}, 7});
    form->downloadListView.Add(
        {"1", {"Petras", "daina.mp3", "3000000", "1500000", "50", "00:01:10", "20 KB/s", "Receiving"}, 5});
    form->UploadListView.Add({"2", {"Ona", "kita.mp3", "2000000", "0", "0", "00:00:00", "0 KB/s", "Waiting"}, 6});
    form->LogDebug("pirmas");
    for (int page = 0; page < window->Pages()->count(); ++page) {
        window->Pages()->setCurrentIndex(page);
        EXPECT_FALSE(Shot(window.get(), "page" + std::to_string(page)).isNull()) << page;
    }
}
