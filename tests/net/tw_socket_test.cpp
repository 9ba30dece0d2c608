// The event-driven socket against real TCP peers on a loopback address of the
// test's own: blocking peers on a thread where the peer must be independent of
// the code under test, and the program's own listening socket where it is the
// peer the program itself would be.

#include "net/tw_socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QPointer>
#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback.h"
#include "support/wait.h"

namespace {

std::string Pattern(size_t size, unsigned seed) {
    std::string data(size, '\0');
    unsigned value = seed;
    for (char& c : data) {
        value = value * 1103515245u + 12345u;
        c = static_cast<char>(value >> 23);
    }
    return data;
}

void SendAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t sent = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (sent <= 0) return;
        done += static_cast<size_t>(sent);
    }
}

// Reads until the peer ends the stream: 0 for an orderly end (FIN), else errno.
int ReadToEnd(int fd, std::string& received) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got > 0) {
            received.append(buffer, static_cast<size_t>(got));
        } else if (got == 0) {
            return 0;
        } else if (errno != EINTR) {
            return errno;
        }
    }
}

sockaddr_in Endpoint(const std::string& address, uint16_t port) {
    sockaddr_in endpoint{};
    endpoint.sin_family = AF_INET;
    endpoint.sin_port = htons(port);
    inet_pton(AF_INET, address.c_str(), &endpoint.sin_addr);
    return endpoint;
}

// A bound TCP socket on the test's address and a free port; `listening` or not.
int BoundSocket(const std::string& address, bool listening, uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local = Endpoint(address, 0);
    EXPECT_EQ(0, ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local)) << std::strerror(errno);
    if (listening) {
        EXPECT_EQ(0, ::listen(fd, 8));
    }
    socklen_t size = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
    port = ntohs(local.sin_port);
    return fd;
}

// A blocking peer on its own thread that serves a given number of connections.
class RawPeer {
public:
    RawPeer() : address(TestLoopbackAddress()) { listenFd_ = BoundSocket(address, true, port_); }
    ~RawPeer() {
        Join();
        ::close(listenFd_);
    }
    void Serve(std::function<void(int)> session, int connections = 1) {
        thread_ = std::thread([this, session, connections] {
            for (int i = 0; i < connections; ++i) {
                pollfd waiting{listenFd_, POLLIN, 0};
                if (::poll(&waiting, 1, 20000) != 1) return;
                const int fd = ::accept(listenFd_, nullptr, nullptr);
                if (fd < 0) return;
                session(fd);
                ::close(fd);
            }
        });
    }
    void Join() {
        if (thread_.joinable()) thread_.join();
    }
    std::string Port() const { return std::to_string(port_); }
    void Aim(TWSocket& socket) const {
        socket.Addr = address;
        socket.Port = Port();
    }

    const std::string address;

private:
    uint16_t port_ = 0;
    int listenFd_ = -1;
    std::thread thread_;
};

// The events of one socket in the order they came, as short texts.
struct EventLog {
    std::vector<std::string> events;
    void Attach(TWSocket& socket) {
        socket.OnSessionConnected = [this](TWSocket*, int error) { Add("connected", error); };
        socket.OnSessionClosed = [this](TWSocket*, int error) { Add("closed", error); };
        socket.OnError = [this](TWSocket* sender) { events.push_back("error:" + sender->LastErrorText()); };
        socket.OnDataSent = [this](TWSocket*, int error) { Add("sent", error); };
    }
    void Add(const std::string& what, int error) { events.push_back(what + ":" + std::to_string(error)); }
    bool Has(const std::string& event) const {
        for (const auto& e : events)
            if (e == event) return true;
        return false;
    }
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const auto& e : events) n += e.rfind(prefix, 0) == 0;
        return n;
    }
};

std::string ReadAll(TWSocket* socket) {
    std::string text;
    char buffer[4096];
    int got;
    while ((got = socket->Receive(buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
    return text;
}

TEST(TWSocketTest, ConnectsExchangesAndClosesOnceWithAnAcceptedPeer) {
    // The peer is the program's own listening socket with an adopted connection.
    TListenSocket listener;
    ASSERT_TRUE(listener.Listen(TestLoopbackAddress())) << listener.LastError();
    ASSERT_GT(listener.LocalPort(), 0);
    std::unique_ptr<TWSocket> server;
    EventLog serverLog;
    listener.OnSessionAvailable = [&](TListenSocket* sender) {
        server = std::make_unique<TWSocket>();
        serverLog.Attach(*server);
        server->OnDataAvailable = [](TWSocket* s, int) { s->SendStr("echo " + ReadAll(s)); };
        server->Dup(sender->Accept());
    };

    TWSocket client;
    EXPECT_EQ(wsClosed, client.State());
    EventLog log;
    log.Attach(client);
    std::string received;
    client.OnDataAvailable = [&](TWSocket* s, int) { received += ReadAll(s); };
    client.Addr = TestLoopbackAddress();
    client.Port = std::to_string(listener.LocalPort());
    client.Connect();
    EXPECT_EQ(wsConnecting, client.State());
    ASSERT_TRUE(WaitUntil([&] { return log.Has("connected:0") && server; }));
    EXPECT_EQ(wsConnected, client.State());
    EXPECT_EQ(wsConnected, server->State());
    EXPECT_EQ(TestLoopbackAddress(), client.GetAddr());
    EXPECT_EQ(0u, client.GetXAddr().rfind("127.", 0)) << client.GetXAddr();

    EXPECT_EQ(6, client.SendStr("hello\n"));
    ASSERT_TRUE(WaitUntil([&] { return received == "echo hello\n"; })) << received;

    client.Close();
    EXPECT_EQ(wsClosed, client.State());
    EXPECT_EQ((std::vector<std::string>{"connected:0", "sent:0", "closed:0"}), log.events);
    client.Close();
    EXPECT_EQ(1, log.Count("closed"));
    EXPECT_EQ("", client.GetXAddr());
    ASSERT_TRUE(WaitUntil([&] { return serverLog.Count("closed") == 1; }));
    EXPECT_EQ(wsClosed, server->State());
}

TEST(TWSocketTest, RefusedConnectionEndsClosedAndTheSocketConnectsAgain) {
    const std::string address = TestLoopbackAddress();
    uint16_t port = 0;
    const int peer = BoundSocket(address, false, port);  // bound, not listening: a refusal
    TWSocket client;
    EventLog log;
    log.Attach(client);
    client.Addr = address;
    client.Port = std::to_string(port);
    client.Connect();
    ASSERT_TRUE(WaitUntil([&] { return log.Has("closed:" + std::to_string(ECONNREFUSED)); }));
    const std::string refused = std::to_string(ECONNREFUSED);
    EXPECT_EQ((std::vector<std::string>{"connected:" + refused, "closed:" + refused}), log.events);
    EXPECT_EQ(wsClosed, client.State());
    EXPECT_EQ(ECONNREFUSED, client.LastError());

    ASSERT_EQ(0, ::listen(peer, 8));
    log.events.clear();
    client.Connect();
    ASSERT_TRUE(WaitUntil([&] { return !log.events.empty(); }));
    EXPECT_EQ((std::vector<std::string>{"connected:0"}), log.events);
    EXPECT_EQ(wsConnected, client.State());
    client.Close();
    ::close(peer);
}

// A label longer than DNS allows: the resolver refuses the name itself, so no
// name server is asked.
const std::string kUnresolvableHost = std::string(70, 'x') + ".invalid";

TEST(TWSocketTest, FailuresBeforeAnyTrafficGoToOnErrorOrThrow) {
    struct Case {
        const char* what;
        std::string addr, port, expected;
    };
    const std::string address = TestLoopbackAddress();
    const std::vector<Case> cases = {
        {"no port", address, "", "Connect: No Port Specified"},
        {"no address", "", "1500", "Connect: No IP Address Specified"},
        {"unresolvable host", kUnresolvableHost, "1500", "getaddrinfo(" + kUnresolvableHost + "): "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TWSocket socket;
        EventLog log;
        log.Attach(socket);
        socket.Addr = c.addr;
        socket.Port = c.port;
        socket.Connect();
        ASSERT_EQ(1u, log.events.size());
        EXPECT_EQ(0u, log.events[0].find("error:" + c.expected)) << log.events[0];
        EXPECT_NE(0, socket.LastError());
        EXPECT_EQ(wsClosed, socket.State());
        RunEventsFor(50);
        EXPECT_EQ(1u, log.events.size());  // no connection events follow

        socket.OnError = nullptr;
        try {
            socket.Connect();
            ADD_FAILURE() << "no exception";
        } catch (const ESocketException& e) {
            EXPECT_EQ(0u, std::string(e.what()).find(c.expected)) << e.what();
        }
        EXPECT_EQ(wsClosed, socket.State());
    }
}

TEST(TWSocketTest, ConnectOnASocketInUseIsRefusedAndLeavesTheConnection) {
    RawPeer peer;
    peer.Serve([](int fd) {
        std::string ignored;
        ReadToEnd(fd, ignored);
    });
    TWSocket client;
    EventLog log;
    log.Attach(client);
    peer.Aim(client);
    client.Connect();
    client.Connect();
    EXPECT_EQ((std::vector<std::string>{"error:Connect: Socket already in use"}), log.events);
    ASSERT_TRUE(WaitUntil([&] { return log.Has("connected:0"); }));
    client.OnError = nullptr;
    EXPECT_THROW(client.Connect(), ESocketException);
    EXPECT_EQ(wsConnected, client.State());
    client.Close();
}

TEST(TWSocketTest, UnreadBytesAreOfferedBeforeThePeerCloseIsReported) {
    RawPeer peer;
    const std::string payload = Pattern(20000, 1);
    peer.Serve([&](int fd) {
        SendAll(fd, payload);
        ::shutdown(fd, SHUT_WR);
    });
    TWSocket client;
    EventLog log;
    log.Attach(client);
    std::string received;
    int offers = 0;
    // Reads a little per event: the rest must be offered again.
    client.OnDataAvailable = [&](TWSocket* s, int) {
        ++offers;
        EXPECT_FALSE(log.Has("closed:0"));
        char buffer[100];
        const int got = s->Receive(buffer, sizeof buffer);
        if (got > 0) received.append(buffer, static_cast<size_t>(got));
    };
    peer.Aim(client);
    client.Connect();
    peer.Join();  // everything is sent and the peer has closed before the loop runs
    ASSERT_TRUE(WaitUntil([&] { return log.Has("closed:0"); }));
    EXPECT_EQ(payload, received);
    EXPECT_GE(offers, 200);
    EXPECT_EQ((std::vector<std::string>{"connected:0", "closed:0"}), log.events);
    EXPECT_EQ(wsClosed, client.State());
}

TEST(TWSocketTest, LargeQueuedSendArrivesInOrderAndGracefulCloseDeliversEveryByte) {
    RawPeer peer;
    std::atomic<bool> go{false};
    std::string received;
    int end = -1;
    peer.Serve([&](int fd) {
        while (!go) std::this_thread::yield();
        end = ReadToEnd(fd, received);
    });
    const std::vector<std::string> pieces = {Pattern(5 << 20, 2), "middle", Pattern(7 << 20, 3)};
    TWSocket client;
    EventLog log;
    log.Attach(client);
    peer.Aim(client);
    client.OnSessionConnected = [&](TWSocket* s, int error) {
        log.Add("connected", error);
        for (const auto& piece : pieces) EXPECT_EQ(static_cast<int>(piece.size()), s->SendStr(piece));
        // Far more than the network takes while the peer is not reading.
        EXPECT_GT(s->BufferedBytes(), 0u);
        s->CloseGracefully();
        EXPECT_EQ(-1, s->SendStr("too late"));
        go = true;
    };
    client.Connect();
    ASSERT_TRUE(WaitUntil([&] { return log.Has("closed:0"); }, 30000));
    peer.Join();
    EXPECT_EQ(0, end) << "the peer saw a reset, not the end of the stream";
    EXPECT_TRUE(pieces[0] + pieces[1] + pieces[2] == received) << received.size();
    EXPECT_EQ(0u, client.BufferedBytes());
    EXPECT_EQ(wsClosed, client.State());
    ASSERT_GE(log.events.size(), 3u);
    EXPECT_EQ("sent:0", log.events[log.events.size() - 2]);
    EXPECT_EQ(1, log.Count("closed"));
}

TEST(TWSocketTest, DataSentPacesAnUploadPieceByPiece) {
    RawPeer peer;
    std::string received;
    int end = -1;
    peer.Serve([&](int fd) { end = ReadToEnd(fd, received); });
    const std::string file = Pattern(24 << 20, 4);
    const size_t piece = 256 << 10;
    size_t offset = 0;
    int depth = 0, deepest = 0;
    TWSocket client;
    EventLog log;
    log.Attach(client);
    auto sendNext = [&](TWSocket* s) {
        if (offset == file.size()) return s->CloseGracefully();
        const size_t size = std::min(piece, file.size() - offset);
        s->Send(file.data() + offset, static_cast<int>(size));
        offset += size;
    };
    client.OnSessionConnected = [&](TWSocket* s, int) { sendNext(s); };
    client.OnDataSent = [&](TWSocket* s, int) {
        deepest = std::max(deepest, ++depth);
        sendNext(s);
        --depth;
    };
    peer.Aim(client);
    client.Connect();
    ASSERT_TRUE(WaitUntil([&] { return log.Has("closed:0"); }, 30000));
    peer.Join();
    EXPECT_EQ(0, end);
    EXPECT_TRUE(file == received) << received.size();
    EXPECT_EQ(1, deepest);  // never raised from inside Send()
}

TEST(TWSocketTest, HandlersMayCloseReconnectOrDeleteTheirSocket) {
    enum Action { CloseInData, DeleteInData, CloseInClosed, DeleteLaterInClosed, ReconnectInClosed };
    for (Action action : {CloseInData, DeleteInData, CloseInClosed, DeleteLaterInClosed, ReconnectInClosed}) {
        SCOPED_TRACE(action);
        RawPeer peer;
        const int connections = action == ReconnectInClosed ? 2 : 1;
        peer.Serve(
            [](int fd) {
                SendAll(fd, "ping");
                ::shutdown(fd, SHUT_WR);
                std::string ignored;
                ReadToEnd(fd, ignored);
            },
            connections);
        auto* client = new TWSocket;
        QPointer<TWSocket> alive(client);
        EventLog log;
        log.Attach(*client);
        client->OnDataAvailable = [&](TWSocket* s, int) {
            log.events.push_back("data:" + ReadAll(s));
            if (action == CloseInData) s->Close();
            if (action == DeleteInData) delete s;
        };
        client->OnSessionClosed = [&](TWSocket* s, int error) {
            log.Add("closed", error);
            if (action == CloseInClosed) s->Close();
            if (action == DeleteLaterInClosed) s->deleteLater();
            if (action == ReconnectInClosed && log.Count("closed") == 1) s->Connect();
        };
        peer.Aim(*client);
        client->Connect();
        const std::vector<std::string> once = {"connected:0", "data:ping", "closed:0"};
        switch (action) {
            case CloseInData:
            case CloseInClosed:
                ASSERT_TRUE(WaitUntil([&] { return log.Has("closed:0"); }));
                RunEventsFor(50);
                EXPECT_EQ(once, log.events);
                EXPECT_EQ(wsClosed, client->State());
                break;
            case DeleteInData:
                ASSERT_TRUE(WaitUntil([&] { return !alive; }));
                RunEventsFor(50);
                EXPECT_EQ((std::vector<std::string>{"connected:0", "data:ping"}), log.events);
                break;
            case DeleteLaterInClosed:
                ASSERT_TRUE(WaitUntil([&] { return !alive; }));
                EXPECT_EQ(once, log.events);
                break;
            case ReconnectInClosed:
                ASSERT_TRUE(WaitUntil([&] { return log.Count("closed") == 2; }));
                EXPECT_EQ((std::vector<std::string>{"connected:0", "data:ping", "closed:0", "connected:0", "data:ping",
                                                    "closed:0"}),
                          log.events);
                break;
        }
        delete alive.data();
    }
}

TEST(TWSocketTest, SendingWhenNotConnectedFailsWithoutSending) {
    TWSocket socket;
    EventLog log;
    log.Attach(socket);
    EXPECT_EQ(-1, socket.SendStr("lost"));
    EXPECT_EQ((std::vector<std::string>{"error:Send: " + std::string(std::strerror(ENOTCONN)) + " (#" +
                                        std::to_string(ENOTCONN) + ")"}),
              log.events);
    EXPECT_EQ(ENOTCONN, socket.LastError());
    EXPECT_EQ(0u, socket.BufferedBytes());
    socket.OnError = nullptr;
    EXPECT_THROW(socket.SendStr("lost"), ESocketException);
    char buffer[16];
    EXPECT_EQ(-1, socket.Receive(buffer, sizeof buffer));
}

TEST(TWSocketTest, ExceptionsFromHandlersGoToBgExceptionOrToTheCaller) {
    RawPeer peer;
    peer.Serve([](int fd) {
        SendAll(fd, "one");
        char byte;
        ::recv(fd, &byte, 1, 0);  // goes on when the test asks for more
        SendAll(fd, "two");
        std::string ignored;
        ReadToEnd(fd, ignored);
    });
    TWSocket client;
    EventLog log;
    log.Attach(client);
    std::vector<std::string> caught;
    bool closeOnNext = false;
    client.OnBgException = [&](TWSocket*, const std::exception& e, bool& canClose) {
        caught.push_back(e.what());
        EXPECT_FALSE(canClose);
        canClose = closeOnNext;
    };
    client.OnDataAvailable = [&](TWSocket* s, int) {
        const std::string text = ReadAll(s);
        throw std::runtime_error("handler failed on " + text);
    };
    peer.Aim(client);
    client.Connect();
    ASSERT_TRUE(WaitUntil([&] { return caught.size() == 1; }));
    EXPECT_EQ("handler failed on one", caught[0]);
    EXPECT_EQ(wsConnected, client.State());  // the socket survives

    closeOnNext = true;
    client.SendStr("+");
    ASSERT_TRUE(WaitUntil([&] { return caught.size() == 2; }));
    EXPECT_EQ("handler failed on two", caught[1]);
    EXPECT_EQ(wsClosed, client.State());
    EXPECT_EQ(1, log.Count("closed"));

    // Without OnBgException the exception reaches whoever made the event happen.
    RawPeer second;
    second.Serve([](int fd) {
        std::string ignored;
        ReadToEnd(fd, ignored);
    });
    TWSocket other;
    other.OnSessionClosed = [](TWSocket*, int) { throw std::runtime_error("closed handler failed"); };
    second.Aim(other);
    other.Connect();
    ASSERT_TRUE(WaitUntil([&] { return other.State() == wsConnected; }));
    EXPECT_THROW(other.Close(), std::runtime_error);
    EXPECT_EQ(wsClosed, other.State());
}

TEST(TWSocketTest, DestroyingAConnectedSocketRaisesNothingAndEndsTheConnection) {
    RawPeer peer;
    std::atomic<bool> ended{false};
    peer.Serve([&](int fd) {
        std::string ignored;
        ReadToEnd(fd, ignored);
        ended = true;
    });
    EventLog log;
    auto client = std::make_unique<TWSocket>();
    log.Attach(*client);
    peer.Aim(*client);
    client->Connect();
    ASSERT_TRUE(WaitUntil([&] { return log.Has("connected:0"); }));
    client.reset();
    EXPECT_EQ((std::vector<std::string>{"connected:0"}), log.events);
    ASSERT_TRUE(WaitUntil([&] { return ended.load(); }));
}

}  // namespace
