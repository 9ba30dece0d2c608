#include "app/main_form.h"
#include "profile/person.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Messages(const TMainForm& form) {
    std::vector<std::string> out;
    for (int i = 0; i < form.debugListBox.Count(); ++i) out.push_back(form.debugListBox.Line(i).substr(25));
    return out;
}

TEST(StartUp, TheProgramFolderIsTheCurrentDirectoryAndTheProfileComesFromIt) {
    Sandbox sandbox;
    sandbox.write("Temp/person.txt", "Jonas\njonas@example.lt\nslapta\nKaunas\n1\n");
    setenv("SONDREL_DRIVES", "C=/tmp;D=/var", 1);
    ScriptedDialogs dialogs;
    TMainForm form(dialogs);
    form.FormCreate();
    unsetenv("SONDREL_DRIVES");

    EXPECT_EQ(form.programFolder, sandbox.folder());
    EXPECT_EQ(form.person->name, "Jonas");
    EXPECT_EQ(form.person->city, "Kaunas");
    const auto lines = Messages(form);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "found fixed drive C");
    EXPECT_EQ(lines[1], "found fixed drive D");
    EXPECT_EQ(lines[2], "current directory is set to: " + sandbox.folder());
}

TEST(StartUp, ThePanelStartsAtItsDefaultsAndTheTimersAsGiven) {
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    TMainForm form(dialogs);
    form.FormCreate();
    for (TComboBox* box : {&form.artistBox, &form.songBox, &form.albumBox, &form.qualityBox, &form.sizeBox})
        EXPECT_EQ(box->ItemIndex(), 0);
    EXPECT_EQ(form.resultBox.Text(), "50");
    EXPECT_EQ(form.artistBox.Items().size(), 37u);
    EXPECT_EQ(form.sizeBox.Items().back(), "< 10 MB");
    EXPECT_EQ(form.statusLabel.Text(), "Not Connected");
    EXPECT_EQ(form.FindLabel.Text(), "Viso siulomu bylu: 0");
    EXPECT_EQ(form.downloadLabel.Text(), "Not Connected");
    EXPECT_FALSE(form.NextResultsButton.Enabled());
    EXPECT_FALSE(form.PrevResultsButton.Enabled());
    EXPECT_EQ(form.requestState, 0);

    struct TimerCase {
        QTimer* timer;
        int interval;
        bool running;
    } timers[] = {{&form.ConnectTimer, 10000, true},       {&form.ButtonTimer, 100, true},
                  {&form.BannerRefresh, 60000, true},      {&form.Mp3RefreshTimer, 2000, true},
                  {&form.NextDriveSearch, 200, false},     {&form.SendMp3Timer, 100, false},
                  {&form.Mp3ListRefresh, 2000, false},     {&form.FindTimer, 1000, false},
                  {&form.Mp3ReceiveRetryTimer, 5000, true}, {&form.SendMp3Request, 1000, true},
                  {&form.UploadListRefresh, 20000, false}, {&form.VersionTimer, 1000, false}};
    for (const TimerCase& t : timers) {
        EXPECT_EQ(t.timer->interval(), t.interval);
        EXPECT_EQ(t.timer->isActive(), t.running) << t.interval;
    }
}

TEST(StartUp, WithoutTempTheProfileIsEmptyWithSexOne) {
    Sandbox sandbox(Sandbox::Empty);
    ScriptedDialogs dialogs;
    TMainForm form(dialogs);
    form.FormCreate();
    EXPECT_EQ(form.person->name, "");
    EXPECT_EQ(form.person->sex, "1");
}

TEST(StartUp, ListsCarryTheirColumns) {
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    TMainForm form(dialogs);
    auto captions = [](const TListView& list) {
        std::vector<std::string> out;
        for (const auto& c : list.Columns()) out.push_back(c.caption);
        return out;
    };
    EXPECT_EQ(captions(form.foundMp3List),
              (std::vector<std::string>{"Vartotojas", "Atlikejas", "Daina", "Albumas", "Metai", "Kokybe", "Dydis",
                                        "Komentaras", "Bylos pavadinimas"}));
    EXPECT_EQ(form.foundMp3List.Columns()[1].imageIndex, 2);
    EXPECT_EQ(captions(form.MyMp3Files),
              (std::vector<std::string>{"Atlikejas", "Daina", "Albumas", "Metai", "Kokybe", "Dydis", "Komentaras",
                                        "Bylos pavadinimas", "Bylos kelias"}));
    EXPECT_EQ(captions(form.UploadListView)[4], "Nusiusta");
    EXPECT_EQ(captions(form.downloadListView)[4], "Priimta");
}

TEST(Shutdown, ExitAndTheMenuAskTheWindowToCloseAndAboutShowsTheBox) {
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    TMainForm form(dialogs);
    int closes = 0;
    QObject::connect(&form, &TMainForm::closeRequested, [&] { ++closes; });
    form.ExitButtonClick();
    form.Baigti1Click();
    EXPECT_EQ(closes, 2);
    form.Apie1Click();
    EXPECT_EQ(dialogs.aboutShown, 1);
    EXPECT_TRUE(form.FormCloseQuery());
}

}  // namespace
