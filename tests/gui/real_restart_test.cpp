// The window program on a real X server, resized as a user would, ended by
// a signal (a logout), and started again: it comes back at the size it was
// left at. Run under xvfb-run by the RealWindow test.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <csignal>

#include "support/program_process.h"
#include "support/sandbox.h"
#include "support/wait.h"

namespace {

std::string Xdotool(const QStringList& args) {
    QProcess p;
    p.start("xdotool", args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return p.readAllStandardOutput().trimmed().toStdString();
}

class RealRestart : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server (the RealWindow test)";
        sandbox.write("Temp/person.txt", "Jonas\n\n\nKaunas\n1\n");
    }
    std::unique_ptr<ProgramProcess> Start() {
        return std::make_unique<ProgramProcess>(
            ProgramProcess::Built("sondrel"), std::vector<std::string>{}, sandbox.folder(),
            std::map<std::string, std::string>{{"QT_QPA_PLATFORM", "xcb"},
                                               {"QTWEBENGINE_DISABLE_SANDBOX", "1"},
                                               {"SONDREL_NOTIFICATIONS", "off"},
                                               {"SONDREL_DRIVES", "C=" + sandbox.path("music")},
                                               {"XDG_CONFIG_HOME", sandbox.path("config")},
                                               {"SONDREL_SERVER_INDEX_URL", "http://127.0.0.1:9/pelkor/servlist.txt"}});
    }
    // The X window of the program's main window ("" until it is mapped).
    std::string WindowOf(ProgramProcess& p) {
        return Xdotool(
            {"search", "--onlyvisible", "--pid", QString::number(p.process().processId()), "--name", "Sondrel ver"});
    }
    std::string SizeOf(const std::string& window) {
        const QString text = QString::fromStdString(Xdotool({"getwindowgeometry", QString::fromStdString(window)}));
        const QRegularExpressionMatch m = QRegularExpression("Geometry: (\\d+x\\d+)").match(text);
        return m.hasMatch() ? m.captured(1).toStdString() : "";
    }

    Sandbox sandbox;
};

TEST_F(RealRestart, TheWindowComesBackAtTheSizeItWasLeftAt) {
    auto first = Start();
    std::string window;
    ASSERT_TRUE(WaitUntil([&] { return !(window = WindowOf(*first)).empty(); }, 30000)) << first->err();
    EXPECT_EQ(SizeOf(window), "700x570");
    Xdotool({"windowsize", QString::fromStdString(window), "900", "650"});  // as a user drags its corner
    ASSERT_TRUE(WaitUntil([&] { return SizeOf(window) == "900x650"; }, 30000)) << SizeOf(window);
    first->signal(SIGTERM);  // as a logout ends it
    EXPECT_EQ(first->waitForExit(30000), 0) << first->err();
    EXPECT_NE(sandbox.read("config/sondrel/window.conf").find("geometry"), std::string::npos);

    auto second = Start();
    ASSERT_TRUE(WaitUntil([&] { return !(window = WindowOf(*second)).empty(); }, 30000)) << second->err();
    EXPECT_TRUE(WaitUntil([&] { return SizeOf(window) == "900x650"; }, 30000)) << SizeOf(window);
    second->signal(SIGTERM);
    EXPECT_EQ(second->waitForExit(30000), 0);
}

}  // namespace
