// "Priimtos bylos" opens the folder received files go to in the desktop's
// file manager: the configured one when it can be used, else Downloaded.

#include "form_fixture.h"

namespace {

using ReceivedFolder = DesktopFormTest;

TEST_F(ReceivedFolder, OpensTheConfiguredFolderWhenItCanBeUsed) {
    env.addRecorder("bin/xdg-open");
    sandbox.mkdir("Muzika");
    sandbox.write("Temp/options.dat", "DOWNLOADDIR;" + sandbox.path("Muzika") + "\n");
    form->SpeedButton2Click();
    ASSERT_TRUE(WaitForArguments());
    EXPECT_EQ(*env.arguments(), std::vector<std::string>{sandbox.path("Muzika")});
}

TEST_F(ReceivedFolder, AConfiguredFolderThatIsNotThereOpensDownloadedAndSaysWhy) {
    env.addRecorder("bin/xdg-open");
    sandbox.write("Temp/options.dat", "DOWNLOADDIR;" + sandbox.path("Nera") + "\n");
    form->SpeedButton2Click();
    ASSERT_TRUE(WaitForArguments());
    EXPECT_EQ(*env.arguments(), std::vector<std::string>{sandbox.folder() + "/Downloaded"});
    bool said = false;
    for (int i = 0; i < form->debugListBox.Count(); ++i)
        said = said || form->debugListBox.Line(i).find("The received-files folder " + sandbox.path("Nera") +
                                                       " does not exist") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST_F(ReceivedFolder, OpensDownloadedThroughXdgOpen) {
    env.addRecorder("bin/xdg-open");
    form->SpeedButton2Click();
    ASSERT_TRUE(WaitForArguments());
    EXPECT_EQ(*env.arguments(), std::vector<std::string>{sandbox.folder() + "/Downloaded"});
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ReceivedFolder, NoFileManagerToStartIsReported) {
    setenv("PATH", env.binDir().c_str(), 1);
    form->SpeedButton2Click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Negaliu atidaryti priimtu Mp3 bylu direktorijos");
    EXPECT_EQ(dialogs.messages[0].caption, "Sondrel");
    EXPECT_EQ(dialogs.messages[0].icon, TMsgIcon::Warning);
}

}  // namespace
