#include "profile/person.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "app/main_form.h"
#include "profile/person_form.h"
#include "support/file_size_limit.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"
#include "support/session_start.h"
#include "support/wait.h"

namespace {

struct LoadCase {
    const char* file;
    const char* name;
    const char* email;
    const char* password;
    const char* city;
    const char* sex;
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class PersonLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(PersonLoad, FillsTheFieldsTheFileReaches) {
    Sandbox sandbox;
    const LoadCase& c = GetParam();
    sandbox.write("Temp/person.txt", c.file);
    TPerson p(sandbox.folder());
    p.load();
    EXPECT_EQ(p.name, c.name);
    EXPECT_EQ(p.email, c.email);
    EXPECT_EQ(p.password, c.password);
    EXPECT_EQ(p.city, c.city);
    EXPECT_EQ(p.sex, c.sex);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PersonLoad,
    ::testing::Values(LoadCase{"Jonas\nj@x.lt\npw\nVilnius\n0\n", "Jonas", "j@x.lt", "pw", "Vilnius", "0"},
                      LoadCase{"Ona\nona@x.lt\n", "Ona", "ona@x.lt", "", "", ""}, LoadCase{"", "", "", "", "", ""},
                      LoadCase{"Petras\r\nP@x\r\np\r\nKaunas\r\n1\r\n", "Petras", "P@x", "p", "Kaunas", "1"},
                      // twelve lines: a second group overwrites, the third reaches two fields
                      LoadCase{"a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\n", "k", "l", "h", "i", "j"}));

TEST(Person, AMissingFileGivesAnEmptyProfileWithSexOne) {
    Sandbox sandbox;
    TPerson p(sandbox.folder());
    p.load();
    EXPECT_EQ(p.name, "");
    EXPECT_EQ(p.sex, "1");
}

TEST(Person, SaveWritesFiveLinesReadableByTheOwnerOnly) {
    Sandbox sandbox;
    TPerson p(sandbox.folder());
    p.name = "Jonas";
    p.password = "slapta";
    p.city = "Kaunas";
    p.sex = "1";
    ASSERT_TRUE(p.save());
    EXPECT_EQ(sandbox.read("Temp/person.txt"), "Jonas\n\nslapta\nKaunas\n1\n");
    struct stat st {};
    ASSERT_EQ(stat(sandbox.path("Temp/person.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Person, SaveFailsWithoutTemp) {
    Sandbox sandbox(Sandbox::Empty);
    TPerson p(sandbox.folder());
    EXPECT_FALSE(p.save());
}

TEST(Atoi, ReadsLikeTheCLibrary) {
    EXPECT_EQ(AtoiLike("1"), 1);
    EXPECT_EQ(AtoiLike("  1x"), 1);
    EXPECT_EQ(AtoiLike("+1"), 1);
    EXPECT_EQ(AtoiLike("-1"), -1);
    EXPECT_EQ(AtoiLike("x1"), 0);
    EXPECT_EQ(AtoiLike(""), 0);
    EXPECT_EQ(AtoiLike("99999999999999999999"), 2147483647);
}

class PersonDialog : public ::testing::Test {
protected:
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    TPerson person{sandbox.folder()};
};

TEST_F(PersonDialog, ShowsTheRecordWithTheCityChosenWithoutRegardToCase) {
    person.name = "Jonas";
    person.city = "vilnius";
    person.sex = "0";
    TPersonForm form(dialogs, &person);
    form.FormShow();
    EXPECT_EQ(form.Edit1.Text(), "Jonas");
    EXPECT_EQ(form.cityBox.Text(), "Vilnius");
    EXPECT_TRUE(form.RadioButton2.Checked());
    EXPECT_FALSE(form.RadioButton1.Checked());
    EXPECT_EQ(form.cityBox.Items().size(), 54u);
    EXPECT_EQ(form.cityBox.Items().front(), "Akmene");
    EXPECT_EQ(form.cityBox.Items().back(), "Zarasai");
}

TEST_F(PersonDialog, SexOneChecksVyrasAndAnythingElseMoteris) {
    for (const auto& [sex, man] : std::vector<std::pair<std::string, bool>>{
             {"1", true}, {"0", false}, {"", false}, {"abc", false}, {" 1", true}}) {
        person.sex = sex;
        TPersonForm form(dialogs, &person);
        form.FormShow();
        EXPECT_EQ(form.RadioButton1.Checked(), man) << sex;
        EXPECT_EQ(form.RadioButton2.Checked(), !man) << sex;
    }
}

TEST_F(PersonDialog, AnUnknownCitySelectsNothingAndOkStoresItEmpty) {
    person.city = "Riga";
    TPersonForm form(dialogs, &person);
    form.FormShow();
    EXPECT_EQ(form.cityBox.ItemIndex(), -1);
    form.Edit1.setText("Ona");
    form.checkRadio(2);
    form.BitBtn1Click();
    EXPECT_TRUE(form.saved);
    EXPECT_EQ(form.ModalResult(), mrOk);
    EXPECT_EQ(person.name, "Ona");
    EXPECT_EQ(person.city, "");
    EXPECT_EQ(person.sex, "0");
}

struct SeparatorCase {
    const char* test;
    const char* name;
    const char* email;
    const char* password;
    const char* message;  // empty: accepted
};

class PersonDialogSeparators : public PersonDialog, public ::testing::WithParamInterface<SeparatorCase> {};

TEST_P(PersonDialogSeparators, OkRefusesColonAndBarInEveryField) {
    const SeparatorCase& c = GetParam();
    person.name = "Jonas";
    person.email = "j@x.lt";
    person.password = "pw";
    TPersonForm form(dialogs, &person);
    form.FormShow();
    form.Edit1.setText(c.name);
    form.Edit2.setText(c.email);
    form.Edit3.setText(c.password);
    form.BitBtn1Click();
    if (*c.message == '\0') {
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_TRUE(form.saved);
        EXPECT_EQ(person.name, c.name);
        return;
    }
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, c.message);
    EXPECT_EQ(dialogs.messages[0].caption, "Klaida!");
    EXPECT_EQ(dialogs.messages[0].icon, TMsgIcon::Error);
    // The dialog stays open with what was typed; the record is untouched.
    EXPECT_FALSE(form.Closed());
    EXPECT_FALSE(form.saved);
    EXPECT_EQ(form.Edit1.Text(), c.name);
    EXPECT_EQ(person.name, "Jonas");
    EXPECT_EQ(person.email, "j@x.lt");
    EXPECT_EQ(person.password, "pw");
}

INSTANTIATE_TEST_SUITE_P(
    Fields, PersonDialogSeparators,
    ::testing::Values(SeparatorCase{"ColonInTheName", "Jo:nas", "j@x.lt", "pw",
                                    "Lauke \"Vardas\" negali buti simboliu \":\" ir \"|\""},
                      SeparatorCase{"BarInTheEmail", "Jonas", "j|x.lt", "pw",
                                    "Lauke \"E-Mail adresas\" negali buti simboliu \":\" ir \"|\""},
                      SeparatorCase{"ColonInThePassword", "Jonas", "j@x.lt", "p:w",
                                    "Lauke \"Slaptazodis\" negali buti simboliu \":\" ir \"|\""},
                      SeparatorCase{"BarAloneAsThePassword", "Jonas", "j@x.lt", "|",
                                    "Lauke \"Slaptazodis\" negali buti simboliu \":\" ir \"|\""},
                      SeparatorCase{"OtherPunctuationIsAccepted", "Ona Jonaite", "o.j@x.lt", "p@ss;w,d!", ""},
                      SeparatorCase{"NoName", "", "j@x.lt", "pw",
                                    "Iveskite vartotojo varda: be jo negalima prisijungti prie serverio"},
                      SeparatorCase{"OnlyBlanksAsTheName", " \t ", "j@x.lt", "pw",
                                    "Iveskite vartotojo varda: be jo negalima prisijungti prie serverio"}),
    [](const auto& info) { return std::string(info.param.test); });

TEST_F(PersonDialog, CancelLeavesTheRecordAlone) {
    person.name = "Jonas";
    TPersonForm form(dialogs, &person);
    form.FormShow();
    form.Edit1.setText("Kitas");
    form.BitBtn2Click();
    EXPECT_FALSE(form.saved);
    EXPECT_EQ(person.name, "Jonas");
}

TEST_F(PersonDialog, WithoutARecordItComplainsAndCloses) {
    TPersonForm form(dialogs, nullptr);
    form.FormShow();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Negaliu atidaryti asmens bylos");
    EXPECT_EQ(dialogs.messages[0].caption, "Klaida!");
    EXPECT_TRUE(form.Closed());
}

TEST(UserButton, OkWritesTheProfileAndAFailedWriteSaysSo) {
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    dialogs.onProfile = [](TPersonForm& f) {
        f.Edit1.setText("Jonas");
        f.cityBox.setItemIndex(13);
        f.BitBtn1Click();
    };
    TMainForm form(dialogs);
    form.FormCreate();
    form.UserButtonClick();
    EXPECT_EQ(sandbox.read("Temp/person.txt"), "Jonas\n\n\nKaunas\n1\n");
    EXPECT_TRUE(dialogs.messages.empty());

    std::filesystem::remove_all(sandbox.path("Temp"));
    form.UserButtonClick();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Negaliu issaugoti asmens bylos");
    EXPECT_EQ(dialogs.messages[0].caption, "Klaida!");
    EXPECT_EQ(dialogs.messages[0].icon, TMsgIcon::Error);
    EXPECT_EQ(form.person->name, "Jonas");
}

TEST(UserButton, OnTheFirstStartOkOnTheEmptyDialogIsRefusedEveryTimeAndNothingIsSaved) {
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    bool stayedOpen = true;
    dialogs.onProfile = [&](TPersonForm& f) {
        f.BitBtn1Click();
        f.BitBtn1Click();
        stayedOpen = stayedOpen && !f.Closed();
        f.BitBtn2Click();  // the user gives up for now
    };
    TMainForm form(dialogs);
    form.FormCreate();
    QuietTimers(form);
    form.UserButtonClick();
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, "Iveskite vartotojo varda: be jo negalima prisijungti prie serverio");
    EXPECT_FALSE(sandbox.exists("Temp/person.txt"));
    EXPECT_EQ(form.person->name, "");
}

TEST(UserButton, AFullDiskKeepsTheLastProfileSavedWithItsPasswordAndSaysSo) {
    Sandbox sandbox;
    const std::string saved = "Jonas\nj@x.lt\nslaptas-ir-ilgas\nKaunas\n1\n";
    sandbox.write("Temp/person.txt", saved);
    ScriptedDialogs dialogs;
    dialogs.onProfile = [](TPersonForm& f) {
        f.Edit1.setText("Jonas Jonaitis");
        f.BitBtn1Click();
    };
    TMainForm form(dialogs);
    form.FormCreate();
    QuietTimers(form);
    {
        const FileSizeLimit fullDisk(4);
        form.UserButtonClick();
    }
    EXPECT_EQ(sandbox.read("Temp/person.txt"), saved);
    EXPECT_FALSE(sandbox.exists("Temp/person.txt.new"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Negaliu issaugoti asmens bylos");
    bool logged = false;
    for (int i = 0; i < form.debugListBox.Count(); ++i)
        logged = logged || form.debugListBox.Line(i).find("person.txt: File too large") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST(UserButton, AProfileAskedForWhileTheDialogIsOpenWaitsForItsAnswer) {
    Sandbox sandbox;
    sandbox.write("Temp/mymp3.dat", "");  // no scan at start
    ScriptedDialogs dialogs;
    TMainForm form(dialogs);
    form.FormCreate();
    QuietTimers(form);
    int open = 0, mostOpen = 0;
    bool typed = false;
    dialogs.onProfile = [&](TPersonForm& f) {
        mostOpen = std::max(mostOpen, ++open);
        // The connect tick comes while the user has not answered yet.
        if (dialogs.profileShown == 1) form.ConnectTimerTimer();
        if (!typed) {
            f.Edit1.setText("Jonas");
            f.cityBox.setItemIndex(13);
            typed = true;
        }
        f.BitBtn1Click();
        --open;
    };
    form.Mp3RefreshTimerTimer();
    EXPECT_EQ(dialogs.profileShown, 1);
    EXPECT_EQ(sandbox.read("Temp/person.txt"), "Jonas\n\n\nKaunas\n1\n");
    // Once answered, the connect step goes on with the name given.
    ASSERT_TRUE(WaitUntil([&] { return dialogs.serverListShown == 1; }));
    EXPECT_EQ(mostOpen, 1);
    EXPECT_EQ(dialogs.profileShown, 1);
    EXPECT_EQ(sandbox.read("Temp/person.txt"), "Jonas\n\n\nKaunas\n1\n");
}

}  // namespace
