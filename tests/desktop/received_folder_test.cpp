// "Priimtos bylos" opens the program folder's Downloaded folder in the
// desktop's file manager.

#include "form_fixture.h"

namespace {

using ReceivedFolder = DesktopFormTest;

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
