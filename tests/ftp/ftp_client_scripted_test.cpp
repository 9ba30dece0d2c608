// The client against a scripted server, for replies a real server does not give.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "ftp_events.h"
#include "net/ftp_client.h"
#include "support/file_size_limit.h"
#include "support/loopback.h"
#include "support/random_bytes.h"
#include "support/sandbox.h"
#include "support/scripted_ftp_server.h"
#include "support/wait.h"

namespace {

const std::string kContent = "0123456789abcdefghijklmnopqrstuvwxyz";

class ScriptedFtpTest : public ::testing::Test {
protected:
    void Start(ScriptedFtpServer::Script script) {
        server = std::make_unique<ScriptedFtpServer>(TestLoopbackAddress(), std::move(script));
        client.HostName = TestLoopbackAddress();
        client.Port = server->portText();
        client.UserName = "anonymous";
        client.PassWord = "wisp";
        client.HostFileName = "song.mp3";
        client.LocalFileName = box.path("Downloaded/Temp/song.mp3");
        client.Passive = true;
        events.Attach(client);
    }
    std::vector<std::string> Commands() {
        WaitUntil([&] { return server->finished(); });
        return server->commands();
    }
    static bool Has(const std::vector<std::string>& commands, const std::string& prefix) {
        return std::any_of(commands.begin(), commands.end(),
                           [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    }

    Sandbox box;
    TFtpClient client;
    FtpEvents events;
    std::unique_ptr<ScriptedFtpServer> server;
};

// The retrieval after a successful login and PASV: the whole content, then QUIT.
void ServeRetrieval(ScriptedFtpSession& s, const std::string& content) {
    s.Answer("150 Opening data connection");
    s.SendData(content);
    s.CloseData();
    s.Send("226 Transfer complete\r\n");
    s.Answer("221 Goodbye");
    s.WaitForClose();
}

TEST_F(ScriptedFtpTest, RestRefusedFailsTheRequest) {
    box.write("Downloaded/Temp/song.mp3", "0123");
    Start([](ScriptedFtpSession& s) {
        s.Login();
        s.Passive();
        s.Answer("502 REST not implemented");
        s.Answer("221 Goodbye");
        s.WaitForClose();
    });

    EXPECT_FALSE(client.RestartGet());

    const auto commands = Commands();
    EXPECT_TRUE(Has(commands, "REST 4"));
    EXPECT_FALSE(Has(commands, "RETR"));
    EXPECT_EQ(commands.back(), "QUIT");
    EXPECT_EQ(events.doneError, 502);
    EXPECT_EQ(box.read("Downloaded/Temp/song.mp3"), "0123");
}

TEST_F(ScriptedFtpTest, RestAnsweredOtherwiseFetchesTheWholeFile) {
    box.write("Downloaded/Temp/song.mp3", "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX");  // longer than the file
    Start([](ScriptedFtpSession& s) {
        s.Login();
        s.Passive();
        s.Answer("200 REST ignored");
        ServeRetrieval(s, kContent);
    });

    EXPECT_TRUE(client.RestartGet());

    EXPECT_TRUE(Has(Commands(), "REST 48"));
    EXPECT_EQ(box.read("Downloaded/Temp/song.mp3"), kContent);  // from the start, truncated
    ASSERT_FALSE(events.counts.empty());
    EXPECT_EQ(events.counts.back(), static_cast<int64_t>(kContent.size()));
    EXPECT_EQ(events.doneError, 0);
}

TEST_F(ScriptedFtpTest, UserAnswered230SkipsPass) {
    Start([](ScriptedFtpSession& s) {
        s.Send("220 Ready\r\n");
        s.Answer("230 No password needed");
        s.Answer("200 Type set");
        s.Passive();
        ServeRetrieval(s, kContent);
    });

    EXPECT_TRUE(client.RestartGet());

    const auto commands = Commands();
    EXPECT_EQ(commands.front(), "USER anonymous");
    EXPECT_EQ(commands[1], "TYPE I");
    EXPECT_FALSE(Has(commands, "PASS"));
    EXPECT_EQ(box.read("Downloaded/Temp/song.mp3"), kContent);
}

TEST_F(ScriptedFtpTest, MultiLineRepliesInPieces) {
    Start([](ScriptedFtpSession& s) {
        // Cut inside codes, separators and line ends.
        for (const char* piece :
             {"22", "0-Welcome\r", "\n220-", "230 is not the end\r\n 220 nor this\r\n2", "20 Ready\r\n"})
            s.Send(piece);
        s.Next();
        for (const char* piece : {"331-Send\r\n", "331-your pass", "word\r\n331 now\r\n"}) s.Send(piece);
        s.Next();
        s.Send("230-Welcome\r\n230 In\r\n");
        s.Answer("200 Type set");
        s.Passive();
        s.Next();
        s.Send("1");
        s.Send("50 Opening\r\n");
        s.SendData(kContent);
        s.CloseData();
        s.Send("226-Transfer\r\n226 complete\r\n");
        s.Answer("221 Goodbye");
        s.WaitForClose();
    });

    EXPECT_TRUE(client.RestartGet());

    EXPECT_EQ(box.read("Downloaded/Temp/song.mp3"), kContent);
    EXPECT_TRUE(events.Displayed("< 220-Welcome\r\n220-230 is not the end\r\n 220 nor this\r\n220 Ready"));
    EXPECT_EQ(Commands(),
              (std::vector<std::string>{"USER anonymous", "PASS wisp", "TYPE I", "PASV", "RETR song.mp3", "QUIT"}));
}

TEST_F(ScriptedFtpTest, PasvNumbersOutOfRangeFail) {
    for (const std::string numbers : {"127,0,0,1,256,1", "127,0,0,1,1,999", "127,0,0,300,1,1", "127,0,0,1,0,0"}) {
        SCOPED_TRACE(numbers);
        events = FtpEvents{};
        Start([numbers](ScriptedFtpSession& s) {
            s.Login();
            s.Answer("227 Entering Passive Mode (" + numbers + ")");
            s.Answer("221 Goodbye");
            s.WaitForClose();
        });

        EXPECT_FALSE(client.RestartGet());

        EXPECT_EQ(Commands().back(), "QUIT");
        EXPECT_NE(events.doneError, 0);
        EXPECT_NE(client.ErrorMessage().find(numbers), std::string::npos) << client.ErrorMessage();
        server.reset();
    }
}

// The data connection goes to the control connection's address, whatever the reply says.
TEST_F(ScriptedFtpTest, PasvAddressNumbersAreIgnored) {
    Start([](ScriptedFtpSession& s) {
        s.Login();
        s.Passive("127,9,9,9");  // nobody listens there
        ServeRetrieval(s, kContent);
    });

    EXPECT_TRUE(client.RestartGet());
    EXPECT_EQ(box.read("Downloaded/Temp/song.mp3"), kContent);
}

TEST_F(ScriptedFtpTest, StalledServerTimesOut) {
    Start([](ScriptedFtpSession& s) {
        s.Login();
        s.Passive();
        s.Answer("150 Opening data connection");
        s.SendData("0123");
        s.WaitForClose();  // and then nothing more
    });
    client.Timeout = 2;

    EXPECT_FALSE(client.RestartGet());

    EXPECT_EQ(client.ErrorMessage(), "426 Timeout");
    EXPECT_EQ(client.StatusCode(), 426);
    EXPECT_EQ(events.doneError, 426);
    EXPECT_EQ(events.order, (std::vector<std::string>{"connected 0", "closed", "done 426"}));
    EXPECT_EQ(box.read("Downloaded/Temp/song.mp3"), "0123");  // kept for the resume
}

// The limit counts from the last progress, not from the start of the request.
TEST_F(ScriptedFtpTest, SlowButSteadyTransferIsNotTimedOut) {
    Start([](ScriptedFtpSession& s) {
        s.Login();
        s.Passive();
        s.Answer("150 Opening data connection");
        for (int i = 0; i < 5; ++i) {  // 2 s in all, against a 1 s limit
            s.SendData(kContent.substr(i * 7, 7));
            std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the peer's pace
        }
        s.SendData(kContent.substr(35));
        s.CloseData();
        s.Send("226 Transfer complete\r\n");
        s.Answer("221 Goodbye");
        s.WaitForClose();
    });
    client.Timeout = 1;

    EXPECT_TRUE(client.RestartGet()) << client.ErrorMessage();
    EXPECT_EQ(box.read("Downloaded/Temp/song.mp3"), kContent);
    EXPECT_GE(events.counts.size(), 5u);
}

TEST_F(ScriptedFtpTest, SilentServerTimesOutBeforeTheGreeting) {
    Start([](ScriptedFtpSession& s) { s.WaitForClose(); });
    client.Timeout = 2;

    EXPECT_FALSE(client.RestartGet());

    EXPECT_EQ(client.ErrorMessage(), "426 Timeout");
    EXPECT_EQ(events.doneError, 426);
}

// The download engine relies on this order when the server goes away.
TEST_F(ScriptedFtpTest, DroppedControlConnectionClosesTheSessionBeforeTheRequestEnds) {
    Start([](ScriptedFtpSession& s) {
        s.Login();
        s.Passive();
        s.Answer("150 Opening data connection");
        s.SendData("0123456789");
        s.CloseControl();
        s.WaitForClose();
    });

    EXPECT_FALSE(client.RestartGet());

    EXPECT_EQ(events.order, (std::vector<std::string>{"connected 0", "closed", "done 421"}));
    EXPECT_EQ(client.State(), ftpReady);
}

TEST_F(ScriptedFtpTest, LoginRefused) {
    Start([](ScriptedFtpSession& s) {
        s.Send("220 Ready\r\n");
        s.Answer("331 Password required");
        s.Answer("530 Login incorrect");
        s.Answer("221 Goodbye");
        s.WaitForClose();
    });

    EXPECT_FALSE(client.RestartGet());

    EXPECT_EQ(events.doneError, 530);
    EXPECT_EQ(client.ErrorMessage(), "530 Login incorrect");
    EXPECT_EQ(Commands().back(), "QUIT");
}

TEST_F(ScriptedFtpTest, LineBreaksInANameAreNeverSent) {
    Start([](ScriptedFtpSession& s) {
        s.Login();
        s.Passive();
        s.Answer("221 Goodbye");
        s.WaitForClose();
    });
    client.HostFileName = "song.mp3\r\nDELE other.mp3";

    EXPECT_FALSE(client.RestartGet());

    const auto commands = Commands();
    EXPECT_FALSE(Has(commands, "DELE"));
    EXPECT_FALSE(Has(commands, "RETR"));
    EXPECT_EQ(events.doneError, 501);
}

// --- The length limit of a get and a full disk ---

// Every progress count is at most `limit`: nothing past it was ever on disk.
bool CountsWithin(const FtpEvents& events, int64_t limit) {
    return std::all_of(events.counts.begin(), events.counts.end(), [&](int64_t c) { return c <= limit; });
}

// A server that sends `content` and then `extra` on the data connection.
void ServeTooMuch(ScriptedFtpSession& s, const std::string& content, const std::string& extra) {
    s.Login();
    s.Passive();
    ServeRetrieval(s, content + extra);
}

TEST_F(ScriptedFtpTest, AServerThatSendsMoreThanTheLengthGetsNoByteWrittenPastIt) {
    const std::string content = RandomBytes(300000, 1);
    const std::string extra = RandomBytes(1024 * 1024, 2);
    Start([&](ScriptedFtpSession& s) { ServeTooMuch(s, content, extra); });
    client.SizeLimit = static_cast<int64_t>(content.size());

    EXPECT_TRUE(client.RestartGet());
    EXPECT_TRUE(box.read("Downloaded/Temp/song.mp3") == content);
    EXPECT_TRUE(client.Overran());
    EXPECT_TRUE(CountsWithin(events, client.SizeLimit));
    ASSERT_FALSE(events.counts.empty());
    EXPECT_EQ(events.counts.back(), client.SizeLimit);
    EXPECT_EQ(Commands().back(), "QUIT");
    EXPECT_EQ(events.order.back(), "done 0");
}

TEST_F(ScriptedFtpTest, AnEndlessStreamEndsAtTheLengthAndTheDataConnectionIsClosed) {
    const std::string chunk = RandomBytes(64 * 1024, 3);
    const size_t length = 5 * chunk.size() + 1234;
    size_t streamed = 0;
    Start([&](ScriptedFtpSession& s) {
        s.Login();
        s.Passive();
        s.Answer("150 Opening data connection");
        streamed = s.StreamData(chunk, size_t{1} << 34);  // until the client closes it
        s.CloseData();
        s.Send("426 Connection closed; transfer aborted\r\n");
        s.Answer("221 Goodbye");
        s.WaitForClose();
    });
    client.SizeLimit = static_cast<int64_t>(length);

    EXPECT_TRUE(client.RestartGet());
    std::string expected;
    while (expected.size() < length) expected += chunk;
    expected.resize(length);
    EXPECT_TRUE(box.read("Downloaded/Temp/song.mp3") == expected);
    EXPECT_TRUE(client.Overran());
    EXPECT_TRUE(CountsWithin(events, client.SizeLimit));
    EXPECT_EQ(Commands().back(), "QUIT");
    EXPECT_GE(streamed, length);
    EXPECT_LT(streamed, size_t{1} << 34);
}

TEST_F(ScriptedFtpTest, AFileOfExactlyTheLengthEndsAsUsual) {
    const std::string content = RandomBytes(200000, 4);
    Start([&](ScriptedFtpSession& s) { ServeTooMuch(s, content, ""); });
    client.SizeLimit = static_cast<int64_t>(content.size());

    EXPECT_TRUE(client.RestartGet());
    EXPECT_TRUE(box.read("Downloaded/Temp/song.mp3") == content);
    EXPECT_FALSE(client.Overran());
    EXPECT_EQ(events.counts.back(), client.SizeLimit);
}

TEST_F(ScriptedFtpTest, ALocalFileThatIsAlreadyWholeAsksForNoData) {
    box.write("Downloaded/Temp/song.mp3", "0123456789");
    Start([](ScriptedFtpSession& s) {
        s.Login();
        s.Passive();
        s.Answer("221 Goodbye");
        s.WaitForClose();
    });
    client.SizeLimit = 10;

    EXPECT_TRUE(client.RestartGet());
    const auto commands = Commands();
    EXPECT_EQ(commands.back(), "QUIT");
    EXPECT_FALSE(std::any_of(commands.begin(), commands.end(),
                             [](const std::string& c) { return c.rfind("RETR", 0) == 0 || c.rfind("REST", 0) == 0; }));
    EXPECT_EQ(box.read("Downloaded/Temp/song.mp3"), "0123456789");
}

TEST_F(ScriptedFtpTest, AFullDiskEndsTheRequestWithItsErrorAndCountsOnlyWhatIsOnDisk) {
    const std::string content = RandomBytes(2622440, 5);
    const int64_t room = 2097152;
    Start([&](ScriptedFtpSession& s) { ServeTooMuch(s, content, ""); });
    {
        FileSizeLimit full(room);
        EXPECT_FALSE(client.RestartGet());
    }

    EXPECT_EQ(events.doneError, 426);
    EXPECT_EQ(client.ErrorMessage(), "Unable to write local file, error #27 (File too large)");
    const std::string onDisk = box.read("Downloaded/Temp/song.mp3");
    EXPECT_EQ(static_cast<int64_t>(onDisk.size()), room);
    EXPECT_TRUE(onDisk == content.substr(0, room));
    ASSERT_FALSE(events.counts.empty());
    EXPECT_TRUE(CountsWithin(events, room));
    EXPECT_EQ(events.counts.back(), room);  // the last count is the file's length
    EXPECT_EQ(Commands().back(), "QUIT");
}

}  // namespace
