// The client against a real FTP server (pyftpdlib).

#include "net/ftp_client.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

#include "ftp_events.h"
#include "support/ftp_server.h"
#include "support/loopback.h"
#include "support/random_bytes.h"
#include "support/sandbox.h"
#include "support/wait.h"

namespace {

class FtpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        box.mkdir("server");
        address = TestLoopbackAddress();
        server = std::make_unique<FtpServer>(address, box.path("server"));
        ASSERT_TRUE(server->running());
        client = std::make_unique<TFtpClient>();
        client->HostName = address;
        client->Port = "1510";
        client->UserName = "anonymous";
        client->PassWord = "wisp";
        events.Attach(*client);
    }

    void Get(const std::string& remote, const std::string& local) {
        client->HostFileName = remote;
        client->LocalFileName = box.path(local);
        client->Passive = true;
    }

    Sandbox box;
    std::string address;
    std::unique_ptr<FtpServer> server;
    std::unique_ptr<TFtpClient> client;
    FtpEvents events;
};

TEST_F(FtpClientTest, DownloadsAWholeFile) {
    const std::string content = RandomBytes(3 * 1024 * 1024 + 17, 1);
    box.write("server/song.mp3", content);
    Get("song.mp3", "Downloaded/Temp/song.mp3");

    EXPECT_TRUE(client->RestartGet());

    EXPECT_EQ(box.read("Downloaded/Temp/song.mp3"), content);
    EXPECT_EQ(events.order, (std::vector<std::string>{"connected 0", "closed", "done 0"}));
    ASSERT_FALSE(events.counts.empty());
    EXPECT_EQ(events.counts.back(), static_cast<int64_t>(content.size()));
    for (size_t i = 1; i < events.counts.size(); ++i) EXPECT_GT(events.counts[i], events.counts[i - 1]);
    EXPECT_FALSE(events.DisplayedPrefix("> REST"));  // nothing local yet: no restart
    EXPECT_TRUE(events.Displayed("> TYPE I"));
    EXPECT_TRUE(events.Displayed("> PASV"));
    EXPECT_TRUE(events.Displayed("> QUIT"));
    EXPECT_TRUE(events.Displayed("> PASS ****"));  // the password never reaches the display
    EXPECT_EQ(client->StatusCode(), 221);
    EXPECT_EQ(client->State(), ftpReady);
    EXPECT_FALSE(client->Busy());
}

TEST_F(FtpClientTest, ResumesFromAPartialLocalFile) {
    const std::string content = RandomBytes(2 * 1024 * 1024 + 5, 2);
    const size_t have = 700001;
    box.write("server/song.mp3", content);
    box.write("Downloaded/Temp/song.mp3", content.substr(0, have));
    Get("song.mp3", "Downloaded/Temp/song.mp3");

    EXPECT_TRUE(client->RestartGet());

    EXPECT_TRUE(events.Displayed("> REST " + std::to_string(have)));
    EXPECT_EQ(box.read("Downloaded/Temp/song.mp3"), content);
    ASSERT_FALSE(events.counts.empty());
    EXPECT_GT(events.counts.front(), static_cast<int64_t>(have));  // counts are file positions
    EXPECT_EQ(events.counts.back(), static_cast<int64_t>(content.size()));
    EXPECT_EQ(client->ResumeAt, 0);

    // The same client serves the next request: a complete file asks for the
    // rest, which is nothing, and stays as it is.
    events.display.clear();
    EXPECT_TRUE(client->RestartGet());
    EXPECT_TRUE(events.Displayed("> REST " + std::to_string(content.size())));
    EXPECT_EQ(box.read("Downloaded/Temp/song.mp3"), content);
}

TEST_F(FtpClientTest, UploadsInActiveMode) {
    const std::string content = RandomBytes(6 * 1024 * 1024 + 3, 3);
    box.write("music/track.mp3", content);
    client->HostFileName = "track.mp3";
    client->LocalFileName = box.path("music/track.mp3");
    ASSERT_FALSE(client->Passive);  // the default

    EXPECT_TRUE(client->RestartPut());

    EXPECT_EQ(box.read("server/track.mp3"), content);
    // The control connection's local address (the system picks 127.0.0.1 as
    // the source towards any 127/8 address) and the port, as six numbers.
    bool portSent = false;
    for (const auto& line : events.display)
        portSent = portSent || [&] {
            int h2, h3, h4, p1, p2;
            char end;
            return std::sscanf(line.c_str(), "> PORT 127,%d,%d,%d,%d,%d%c", &h2, &h3, &h4, &p1, &p2, &end) == 5;
        }();
    EXPECT_TRUE(portSent) << ::testing::PrintToString(events.display);
    EXPECT_TRUE(events.Displayed("> STOR track.mp3"));
    EXPECT_FALSE(events.DisplayedPrefix("> REST"));
    EXPECT_EQ(events.order, (std::vector<std::string>{"connected 0", "closed", "done 0"}));
    ASSERT_FALSE(events.counts.empty());
    EXPECT_EQ(events.counts.back(), static_cast<int64_t>(content.size()));

    // Every put sends the whole file: the server's copy is replaced.
    const std::string shorter = RandomBytes(1000, 4);
    box.write("music/track.mp3", shorter);
    EXPECT_TRUE(client->RestartPut());
    EXPECT_EQ(box.read("server/track.mp3"), shorter);
}

TEST_F(FtpClientTest, FailuresEndTheRequestWithTheirCode) {
    struct Case {
        const char* name;
        bool put;
        std::string remote, local;
        int error;
        std::string message;  // prefix
        bool quitSent;
    };
    box.write("music/here.mp3", "bytes");
    box.write("server/here.mp3", "bytes");
    const std::vector<Case> cases = {
        {"missing remote file", false, "missing.mp3", "Downloaded/Temp/missing.mp3", 550, "550 ", true},
        {"local folder missing", false, "here.mp3", "no/such/folder/here.mp3", 426, "Unable to open local file", true},
        {"local file missing", true, "here.mp3", "music/missing.mp3", 426, "426 Unable to open local file", true},
        {"local file a pipe", true, "here.mp3", "music/pipe.mp3", 426, "426 Unable to open local file", true},
        {"local file a link", true, "here.mp3", "music/link.mp3", 426, "426 Unable to open local file", true},
    };
    ASSERT_EQ(::mkfifo(box.path("music/pipe.mp3").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("here.mp3", box.path("music/link.mp3").c_str()), 0);
    for (const auto& c : cases) {
        events = FtpEvents{};
        events.Attach(*client);
        client->HostFileName = c.remote;
        client->LocalFileName = box.path(c.local);
        client->Passive = !c.put;
        const bool ok = c.put ? client->RestartPut() : client->RestartGet();
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(events.doneError, c.error) << c.name;
        EXPECT_EQ(client->StatusCode(), c.error) << c.name;
        EXPECT_EQ(client->ErrorMessage().rfind(c.message, 0), 0u) << c.name << ": " << client->ErrorMessage();
        EXPECT_EQ(events.Displayed("> QUIT"), c.quitSent) << c.name;
        EXPECT_EQ(events.order, (std::vector<std::string>{"connected 0", "closed", "done " + std::to_string(c.error)}))
            << c.name;
        EXPECT_EQ(client->State(), ftpReady) << c.name;
    }
    EXPECT_FALSE(box.exists("Downloaded/Temp/missing.mp3") && box.read("Downloaded/Temp/missing.mp3").size() > 0);
    EXPECT_EQ(box.read("server/here.mp3"), "bytes");
}

TEST_F(FtpClientTest, UnreachableServerReportsConnectFailure) {
    server->stop();  // nothing listens there any more
    Get("song.mp3", "Downloaded/Temp/song.mp3");

    EXPECT_FALSE(client->RestartGet());

    EXPECT_GT(events.connectedError, 0);
    EXPECT_GT(events.doneError, 0);
    EXPECT_EQ(events.order.size(), 2u);  // no session was open, so none closes
    EXPECT_EQ(client->State(), ftpReady);
}

TEST_F(FtpClientTest, AbortFromProgressStopsTheTransfer) {
    const std::string content = RandomBytes(32 * 1024 * 1024, 5);
    box.write("server/big.mp3", content);
    Get("big.mp3", "Downloaded/Temp/big.mp3");
    events.onProgress = [](TFtpClient*, int64_t, bool& abort) { abort = true; };

    EXPECT_FALSE(client->RestartGet());

    EXPECT_EQ(events.counts.size(), 1u);  // no progress after the abort
    EXPECT_EQ(events.doneError, 426);
    EXPECT_TRUE(events.Displayed("! Abort requested"));
    EXPECT_EQ(events.order, (std::vector<std::string>{"connected 0", "closed", "done 426"}));
    // What arrived before the abort is in the file, in order, for the resume.
    const std::string partial = box.read("Downloaded/Temp/big.mp3");
    EXPECT_EQ(static_cast<int64_t>(partial.size()), events.counts.front());
    EXPECT_LT(partial.size(), content.size());
    EXPECT_EQ(partial, content.substr(0, partial.size()));
}

TEST_F(FtpClientTest, RequestWhileBusyIsRefusedWithoutEffect) {
    const std::string content = RandomBytes(4 * 1024 * 1024, 6);
    box.write("server/song.mp3", content);
    Get("song.mp3", "Downloaded/Temp/song.mp3");
    std::vector<bool> nested;
    events.onProgress = [&](TFtpClient* sender, int64_t, bool&) {
        if (!nested.empty()) return;
        nested.push_back(sender->RestartGet());
        nested.push_back(sender->RestartPut());
        nested.push_back(sender->Quit());
    };

    EXPECT_TRUE(client->RestartGet());

    EXPECT_EQ(nested, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(events.Displayed("FTP component not ready"));
    EXPECT_EQ(events.doneCount, 1);
    EXPECT_EQ(box.read("Downloaded/Temp/song.mp3"), content);
}

TEST_F(FtpClientTest, QuitWithoutASessionDoesNothing) {
    EXPECT_FALSE(client->Quit());
    EXPECT_TRUE(events.order.empty());
    EXPECT_EQ(client->State(), ftpReady);
}

// The engines release a client whose call is still on the stack (a session
// close during a transfer); the call must come back and nothing may fire.
TEST_F(FtpClientTest, ReleasingTheClientDuringItsCallEndsTheCall) {
    const std::string content = RandomBytes(64 * 1024 * 1024, 7);
    box.write("server/song.mp3", content);
    enum Where { InConnected, InProgress, InClosed, InOtherTimer };
    for (const Where where : {InConnected, InProgress, InClosed, InOtherTimer}) {
        SCOPED_TRACE(where);
        client = std::make_unique<TFtpClient>();
        client->HostName = address;
        client->Port = "1510";
        client->UserName = "anonymous";
        client->PassWord = "wisp";
        events = FtpEvents{};
        events.Attach(*client);
        Get("song.mp3", "Downloaded/Temp/song.mp3");
        std::filesystem::remove(box.path("Downloaded/Temp/song.mp3"));  // a whole transfer each time
        int eventsAfterRelease = 0;
        bool released = false;
        auto release = [&] {
            released = true;
            client.reset();
        };
        auto count = [&] {
            if (released) ++eventsAfterRelease;
        };
        // Wrap the recorder: count anything that comes after the release.
        auto connected = client->OnSessionConnected;
        client->OnSessionConnected = [&, connected](TFtpClient* c, int e) {
            count();
            connected(c, e);
            if (where == InConnected) release();
        };
        auto closed = client->OnSessionClosed;
        client->OnSessionClosed = [&, closed](TFtpClient* c, int e) {
            count();
            closed(c, e);
            if (where == InClosed) release();
        };
        auto done = client->OnRequestDone;
        client->OnRequestDone = [&, done](TFtpClient* c, TFtpRequest r, int e) {
            count();
            done(c, r, e);
        };
        QTimer timer;  // another object's timer, run inside the blocking call
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] { release(); });
        events.onProgress = [&](TFtpClient*, int64_t, bool&) {
            count();
            if (where == InProgress) release();
            if (where == InOtherTimer && !timer.isActive()) timer.start(1);
        };
        TFtpClient* raw = client.get();
        const bool ok = raw->RestartGet();  // must not touch the released client on the way out

        EXPECT_FALSE(ok);
        EXPECT_TRUE(released);
        EXPECT_EQ(eventsAfterRelease, 0);
        EXPECT_EQ(events.doneCount, 0);
        const std::string partial = box.read("Downloaded/Temp/song.mp3");
        EXPECT_EQ(partial, content.substr(0, partial.size()));
        RunEventsFor(50);  // late socket events must find nothing to call
        EXPECT_EQ(eventsAfterRelease, 0);
    }
}

TEST_F(FtpClientTest, AsciiTypeWhenNotBinary) {
    box.write("server/list.txt", "one\r\ntwo\r\n");
    Get("list.txt", "Downloaded/Temp/list.txt");
    client->Binary = false;
    EXPECT_TRUE(client->RestartGet());
    EXPECT_TRUE(events.Displayed("> TYPE A"));
}

}  // namespace
