// Playing an own file from the window, as a new user on a plain desktop
// would: the player registered for audio/mpeg in the user's mimeapps.list is
// started with the selected file of the archive loaded at start.

#include <QAbstractItemModel>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "support/wait.h"
#include "window_fixture.h"

namespace fs = std::filesystem;

namespace {

const std::string kFolder = "/music/My \"Best\" Songs/";
const std::string kFileName = "Jonas & Ona's $HOME; rm -rf x.mp3";

class DesktopWindowTest : public WindowTest {
protected:
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CURRENT_DESKTOP"}) {
            const char* value = std::getenv(name);
            saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        std::string pattern = (fs::temp_directory_path() / "sondrel-home-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        home = pattern;
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_CURRENT_DESKTOP");

        // A player of the user's own, made the default for audio/mpeg; the
        // MIME type of ".mp3" comes from the system's database, and from the
        // user's where the machine has none.
        if (!fs::exists("/usr/share/mime/globs2")) Write(".local/share/mime/globs2", "50:audio/mpeg:*.mp3\n");
        Write("bin/player", "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + home + "/args.part' && mv '" + home +
                                "/args.part' '" + home + "/args'\n");
        fs::permissions(home + "/bin/player", fs::perms::owner_all, fs::perm_options::add);
        Write(".local/share/applications/test-player.desktop",
              "[Desktop Entry]\nType=Application\nName=Test player\nExec=" + home + "/bin/player %U\n");
        Write(".config/mimeapps.list", "[Default Applications]\naudio/mpeg=test-player.desktop;\n");

        sandbox.write("Temp/mymp3.dat",
                      "230 POST|Artist|Song|Album|2001|128|3000|NULL|" + kFileName + "|" + kFolder + "|\r\n");
        WindowTest::SetUp();
        form->Mp3RefreshTimerTimer();  // the archive is loaded two seconds after start
        form->ButtonTimer.start();
        window->Pages()->setCurrentIndex(1);

        // A message box would hold the click: note its text and close it.
        modalWatch.setInterval(10);
        QObject::connect(&modalWatch, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shownMessages.push_back(box->text().toStdString());
                box->close();
            }
        });
        modalWatch.start();
    }
    void TearDown() override {
        modalWatch.stop();
        WindowTest::TearDown();
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::error_code ec;
        fs::remove_all(home, ec);
    }

    void Write(const std::string& rest, const std::string& text) {
        fs::create_directories(fs::path(home + "/" + rest).parent_path());
        std::ofstream(home + "/" + rest, std::ios::binary) << text;
    }
    std::optional<std::vector<std::string>> PlayerArguments() const {
        std::ifstream file(home + "/args", std::ios::binary);
        if (!file) return std::nullopt;
        std::stringstream bytes;
        bytes << file.rdbuf();
        std::vector<std::string> args;
        for (std::string arg; std::getline(bytes, arg, '\0');) args.push_back(arg);
        return args;
    }
    QPoint FirstRow() const {
        auto* files = Find<QTreeView>("MyMp3Files");
        return files->visualRect(files->model()->index(0, 0)).center();
    }

    std::string home;
    QTimer modalWatch;
    std::vector<std::string> shownMessages;
    std::map<std::string, std::optional<std::string>> saved;
};

TEST_F(DesktopWindowTest, KlausytisStartsTheDefaultPlayerWithTheSelectedFile) {
    auto* files = Find<QTreeView>("MyMp3Files");
    auto* listen = Find<QPushButton>("listenToMyMp3");
    ASSERT_EQ(files->model()->rowCount(), 1);
    ASSERT_TRUE(WaitUntil([&] { return files->isVisible() && !listen->isEnabled(); }));
    Click(files->viewport(), FirstRow());
    ASSERT_TRUE(WaitUntil([&] { return listen->isEnabled(); }));
    Click(listen, listen->rect().center());
    ASSERT_TRUE(WaitUntil([&] { return PlayerArguments().has_value(); }));
    EXPECT_EQ(*PlayerArguments(), std::vector<std::string>{kFolder + kFileName});
    EXPECT_TRUE(shownMessages.empty()) << shownMessages[0];
    Shot(window.get(), "desktop_klausytis");
}

TEST_F(DesktopWindowTest, DoubleClickOnTheRowPlaysItToo) {
    auto* files = Find<QTreeView>("MyMp3Files");
    ASSERT_TRUE(WaitUntil([&] { return files->isVisible(); }));
    DoubleClick(files->viewport(), FirstRow());
    ASSERT_TRUE(WaitUntil([&] { return PlayerArguments().has_value(); }));
    EXPECT_EQ(*PlayerArguments(), std::vector<std::string>{kFolder + kFileName});
    EXPECT_TRUE(shownMessages.empty()) << shownMessages[0];
}

}  // namespace
