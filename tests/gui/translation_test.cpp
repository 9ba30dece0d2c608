// The window in the user's language: every text a user reads has an English
// translation, an English locale shows it, and C or Lithuanian shows the
// program's own texts.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeView>
#include <QXmlStreamReader>
#include <map>
#include <set>

#include "app/main_form.h"
#include "app/user_language.h"
#include "gui/config_dialog.h"
#include "gui/gui_dialogs.h"
#include "gui/main_window.h"
#include "gui/person_dialog.h"
#include "gui/server_list_dialog.h"
#include "profile/config_form.h"
#include "profile/person.h"
#include "profile/person_form.h"
#include "session/server_list_form.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"
#include "window_fixture.h"

namespace {

struct Message {
    QString context, source, translation, type;
};

std::vector<Message> ReadTs(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    std::vector<Message> messages;
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == u"name") context = xml.readElementText();
        if (xml.name() == u"message") message = Message{context, {}, {}, {}};
        if (xml.name() == u"source") message.source = xml.readElementText();
        if (xml.name() == u"translation") {
            message.type = xml.attributes().value("type").toString();
            message.translation = xml.readElementText();
            messages.push_back(message);
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return messages;
}

QSet<QString> Placeholders(const QString& text) {
    QSet<QString> found;
    for (const QRegularExpressionMatch& m : QRegularExpression("%[1-9]").globalMatch(text)) found.insert(m.captured());
    return found;
}

// The texts lupdate finds in the sources now, merged into a copy of the
// committed translation as update_translations would.
std::vector<Message> RefreshedCopy(const QString& committed) {
    QTemporaryDir dir;
    const QString copy = dir.filePath("copy.ts");
    EXPECT_TRUE(QFile::copy(committed, copy));
    QFile command(SONDREL_LUPDATE_COMMAND);
    EXPECT_TRUE(command.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList args = QString::fromUtf8(command.readAll()).split('\n', Qt::SkipEmptyParts);
    const QString program = args.takeFirst();
    QProcess lupdate;
    lupdate.setWorkingDirectory(SONDREL_SOURCE_DIR);
    lupdate.start(program, args << "-ts" << copy);
    EXPECT_TRUE(lupdate.waitForFinished(120000));
    EXPECT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    return ReadTs(copy);
}

TEST(Translations, EveryTextOfTheSourcesHasAnEnglishTranslation) {
    const QString committed = QString(SONDREL_TS_FILES).split(';').first();
    const std::vector<Message> now = RefreshedCopy(committed);
    ASSERT_GT(now.size(), 100u);
    for (const Message& m : now) {
        const std::string where = (m.context + " \"" + m.source + "\"").toStdString();
        // New texts come in unfinished; texts gone from the sources would
        // stay as vanished in a file that was not brought up to date.
        EXPECT_TRUE(m.type.isEmpty()) << where << " is " << m.type.toStdString();
        EXPECT_FALSE(m.translation.isEmpty()) << where;
        EXPECT_EQ(Placeholders(m.translation), Placeholders(m.source)) << where;
    }
    std::set<std::pair<QString, QString>> inSources, inFile;
    for (const Message& m : now) inSources.insert({m.context, m.source});
    for (const Message& m : ReadTs(committed)) inFile.insert({m.context, m.source});
    EXPECT_TRUE(inSources == inFile) << "run the update_translations target";
}

// What a user reads on a widget and its children.
std::set<QString> VisibleTexts(QWidget* root) {
    std::set<QString> texts;
    auto add = [&texts](const QString& text) {
        if (!text.isEmpty()) texts.insert(text);
    };
    add(root->windowTitle());
    for (QLabel* label : root->findChildren<QLabel*>()) add(label->text());
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        add(button->text());
        add(button->toolTip());
    }
    for (QGroupBox* box : root->findChildren<QGroupBox*>()) add(box->title());
    for (QAction* action : root->findChildren<QAction*>()) {
        add(action->text());
        add(action->toolTip());
    }
    for (QTabWidget* tabs : root->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i) add(tabs->tabText(i));
    for (QTreeView* view : root->findChildren<QTreeView*>())
        for (int i = 0; i < view->model()->columnCount(); ++i)
            add(view->model()->headerData(i, Qt::Horizontal).toString());
    for (QComboBox* combo : root->findChildren<QComboBox*>())
        for (int i = 0; i < combo->count(); ++i) add(combo->itemText(i));
    return texts;
}

// The window and the three dialogs, made under the environment's language.
class LanguageWindow {
public:
    explicit LanguageWindow(const std::map<std::string, std::string>& environment)
        : translation_(ChooseUserLanguage([&environment](const char* name) -> const char* {
              const auto it = environment.find(name);
              return it == environment.end() ? nullptr : it->second.c_str();
          })) {
        sandbox_.write("Temp/person.txt", "Jonas\n\n\nKaunas\n1\n");
        form_ = std::make_unique<TMainForm>(dialogs_);
        form_->FormCreate();
        window_ = std::make_unique<MainWindow>(*form_);
        person_ = std::make_unique<TPerson>(sandbox_.folder());
        personForm_ = std::make_unique<TPersonForm>(dialogs_, person_.get());
        configForm_ = std::make_unique<TConfigForm>(dialogs_, sandbox_.folder());
        serverForm_ = std::make_unique<TServerListForm>(dialogs_, sandbox_.folder());
    }

    MainWindow& window() { return *window_; }
    // Names, the same in every language: the profile's cities.
    std::set<QString> names() const {
        std::set<QString> cities;
        for (const std::string& city : personForm_->cityBox.Items()) cities.insert(QString::fromStdString(city));
        return cities;
    }
    std::set<QString> allTexts() {
        std::set<QString> texts = VisibleTexts(window_.get());
        PersonDialog person(*personForm_, window_.get());
        ConfigDialog config(*configForm_, window_.get());
        ServerListDialog servers(*serverForm_, window_.get());
        for (QWidget* dialog : std::initializer_list<QWidget*>{&person, &config, &servers}) {
            for (const QString& text : VisibleTexts(dialog)) texts.insert(text);
            dialog->show();
            Shot(dialog, "language-" + dialog->objectName().toStdString());
        }
        Shot(window_.get(), "language-window");
        return texts;
    }

private:
    Sandbox sandbox_;
    UserTranslation translation_;
    GuiDialogs dialogs_;
    std::unique_ptr<TMainForm> form_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<TPerson> person_;
    std::unique_ptr<TPersonForm> personForm_;
    std::unique_ptr<TConfigForm> configForm_;
    std::unique_ptr<TServerListForm> serverForm_;
};

std::vector<std::string> Tabs(MainWindow& window) {
    std::vector<std::string> tabs;
    for (int i = 0; i < window.Pages()->count(); ++i) tabs.push_back(window.Pages()->tabText(i).toStdString());
    return tabs;
}

std::vector<std::string> Headers(MainWindow& window, const char* list) {
    std::vector<std::string> headers;
    auto* view = window.findChild<QTreeView*>(list);
    for (int i = 0; i < view->model()->columnCount(); ++i)
        headers.push_back(view->model()->headerData(i, Qt::Horizontal).toString().toStdString());
    return headers;
}

std::string ButtonText(MainWindow& window, const char* name) {
    return window.findChild<QAbstractButton*>(name)->text().toStdString();
}

TEST(Translations, AnEnglishLocaleShowsTheWindowInEnglish) {
    LanguageWindow english(std::map<std::string, std::string>{{"LANG", "en_US.UTF-8"}});
    MainWindow& window = english.window();
    EXPECT_EQ(Tabs(window),
              (std::vector<std::string>{"Online MP3 Library", "My MP3", "Transfers", "Users' chat", "Debug Page"}));
    EXPECT_EQ(Headers(window, "foundMp3List"), (std::vector<std::string>{"User", "Artist", "Song", "Album", "Year",
                                                                         "Quality", "Size", "Comment", "File name"}));
    EXPECT_EQ(Headers(window, "downloadListView"),
              (std::vector<std::string>{"ID", "User", "MP3 file", "Size", "Received", "%", "Time online", "Speed",
                                        "Status", "Reason"}));
    EXPECT_EQ(ButtonText(window, "downloadButton"), "Download");
    EXPECT_EQ(ButtonText(window, "searchButton"), "Search");
    EXPECT_EQ(ButtonText(window, "SearchMyMp3Button"), "Scan");
    EXPECT_EQ(window.menuBar()->actions().at(0)->text(), "Program");

    // No text on the window or its dialogs is left in Lithuanian: each shown
    // text that is the source of a translation shows as its translation.
    std::map<QString, QString> translated;
    for (const Message& m : ReadTs(QString(SONDREL_TS_FILES).split(';').first()))
        if (m.source != m.translation) translated[m.source] = m.translation;
    const std::set<QString> shown = english.allTexts();
    EXPECT_GT(shown.size(), 60u);
    for (const QString& text : shown)
        EXPECT_EQ(translated.count(text), 0u) << "\"" << text.toStdString() << "\" shows untranslated";
}

// A text that shows the same in both languages is one whose translation is
// itself, or one of no language (letters A to Z, numbers, sizes, names).
TEST(Translations, WhatShowsTheSameInBothLanguagesIsMeantToBeTheSame) {
    std::set<QString> lithuanian, english, names;
    {
        LanguageWindow window(std::map<std::string, std::string>{{"LANG", "C"}});
        lithuanian = window.allTexts();
        names = window.names();
    }
    {
        LanguageWindow window(std::map<std::string, std::string>{{"LANG", "en_US.UTF-8"}});
        english = window.allTexts();
    }
    std::set<QString> same;
    for (const Message& m : ReadTs(QString(SONDREL_TS_FILES).split(';').first()))
        if (m.source == m.translation) same.insert(m.source);
    const QRegularExpression noLanguage("^([A-Z0-9]|[0-9]+|< [0-9]+ (kbit|MB)|<<<|>>>|%)$");
    for (const QString& text : lithuanian) {
        if (!english.count(text) || same.count(text) || names.count(text) || noLanguage.match(text).hasMatch())
            continue;
        ADD_FAILURE() << "\"" << text.toStdString() << "\" shows the same in English without a translation";
    }
}

// The configuration dialog's refusals of a server index address, read by an
// English user: the box's caption as well as its text.
TEST(Translations, TheConfigurationDialogsRefusalIsInEnglish) {
    UserTranslation english(UserLanguage::English);
    ASSERT_TRUE(english.loaded());
    Sandbox sandbox;
    ::setenv("SONDREL_CONFIG", sandbox.path("sondrel.conf").c_str(), 1);
    ::unsetenv("SONDREL_SERVER_INDEX_URL");
    ScriptedDialogs dialogs;
    TConfigForm form(dialogs, sandbox.folder());
    form.FormCreate();
    form.serverIndexUrl.setText("192.0.2.10");
    form.Button1Click();
    ::unsetenv("SONDREL_CONFIG");
    EXPECT_FALSE(form.Closed());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, "Error!");
    EXPECT_EQ(dialogs.messages[0].text.rfind("The server index address", 0), 0u) << dialogs.messages[0].text;
}

TEST(Translations, CAndLithuanianLocalesShowTheProgramsOwnTexts) {
    for (const std::map<std::string, std::string>& environment :
         {std::map<std::string, std::string>{},
          {{"LANG", "C"}},
          {{"LANG", "C.UTF-8"}},
          {{"LC_ALL", "POSIX"}},
          {{"LANG", "lt_LT.UTF-8"}},
          {{"LANG", "en_US.UTF-8"}, {"SONDREL_LANGUAGE", "lt"}}}) {
        LanguageWindow lithuanian(environment);
        MainWindow& window = lithuanian.window();
        EXPECT_EQ(Tabs(window), (std::vector<std::string>{"Online MP3 Biblioteka", "Mano MP3", "Bylu siuntimai",
                                                          "Vartotoju pokalbiai", "Debug Page"}));
        EXPECT_EQ(Headers(window, "foundMp3List"),
                  (std::vector<std::string>{"Vartotojas", "Atlikejas", "Daina", "Albumas", "Metai", "Kokybe", "Dydis",
                                            "Komentaras", "Bylos pavadinimas"}));
        EXPECT_EQ(ButtonText(window, "downloadButton"), "Atsisiusti");
        EXPECT_EQ(window.windowTitle(), "Sondrel ver. 1.0 Beta Build ( 11 )");
    }
}

}  // namespace
