#pragma once
// The event-driven TCP client socket every conversation of the program runs
// on: non-blocking BSD sockets whose readiness reaches the handlers through
// the Qt event loop (QSocketNotifier). Nothing here ever blocks the caller,
// except the host-name lookup in Connect().
//
// Error numbers are the system's errno values (ECONNREFUSED ...), 0 for success.

#include <QObject>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

class QSocketNotifier;

enum TSocketState { wsInvalidState, wsOpened, wsBound, wsConnecting, wsConnected, wsAccepting, wsListening, wsClosed };

class ESocketException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TWSocket : public QObject {
    Q_OBJECT
public:
    explicit TWSocket(QObject* parent = nullptr);
    ~TWSocket() override;  // closes without raising events

    // Properties, as the program sets them (every socket uses these values).
    std::string Addr;  // host name or dotted IPv4 address
    std::string Port;  // decimal, "1500"
    std::string Proto = "tcp";
    std::string LocalAddr = "0.0.0.0";
    std::string LocalPort = "0";
    bool LineMode = false;         // only raw mode exists
    std::string SocksLevel = "5";  // no SOCKS server: connections go direct
    std::string SocksServer;
    bool SocksAuthentication = false;
    bool LingerOnOff = true;  // on, 0 s: Close() resets the connection
    int LingerTimeout = 0;
    int FlushTimeout = 60;
    bool MultiThreaded = false;

    TSocketState State() const { return state_; }
    const std::string& GetAddr() const { return Addr; }
    // The local IPv4 address of the connection, dotted ("" when not connected).
    std::string GetXAddr() const;
    int LastError() const { return lastError_; }
    // The text of the last failure reported through OnError or an exception.
    const std::string& LastErrorText() const;

    // Starts connecting to Addr:Port (IPv4). Errors found before any traffic go to
    // OnError (or throw ESocketException without a handler): "Connect: Socket
    // already in use", "Connect: No Port Specified", "Connect: No IP Address
    // Specified", a host name that does not resolve ("getaddrinfo(NAME): ...",
    // LastError() the resolver's negative EAI_ code), a failing call named as
    // "setsockopt(SO_REUSEADDR): <reason> (#errno)". A refused connection is
    // an outcome, not such an error: OnSessionConnected(error), then
    // OnSessionClosed(error).
    void Connect();
    // Closes at once (a reset, with the linger setting). When the socket was
    // open the state becomes wsClosed and OnSessionClosed fires before this
    // returns; closing a closed socket does nothing.
    void Close();
    // Sends what is queued, then ends the connection with a FIN instead of a
    // reset; OnSessionClosed fires when the peer has closed too (or after
    // FlushTimeout seconds without progress, as a reset with ETIMEDOUT).
    void CloseGracefully();

    // Up to `size` arrived bytes; -1 when nothing can be read, at the end of
    // the stream, or on error. The end of the stream and errors are turned
    // into OnSessionClosed once the handler that called this returns.
    int Receive(void* buffer, int size);
    // Queues bytes in order and returns their number; -1 (and OnError) when
    // not connected. The caller never waits.
    int SendStr(const std::string& text);
    int Send(const void* data, int length);
    // Bytes queued but not yet accepted by the network.
    size_t BufferedBytes() const;

    // Takes over an already connected descriptor (an accepted data connection).
    void Dup(int fd);

    // Events. The sender is the socket itself. Handlers may Close(), Connect()
    // or even delete the socket from inside its own events. An exception that
    // escapes a handler goes to OnBgException when assigned (canClose starts
    // false; setting it closes the socket), otherwise on to the caller.
    std::function<void(TWSocket*, int error)> OnSessionConnected;
    std::function<void(TWSocket*, int error)> OnDataAvailable;
    std::function<void(TWSocket*, int error)> OnSessionClosed;
    std::function<void(TWSocket*)> OnError;
    std::function<void(TWSocket*, const std::exception&, bool& canClose)> OnBgException;
    std::function<void(TWSocket*, int error, const std::string& message)> OnSocksError;
    std::function<void(TWSocket*, int error)> OnDnsLookupDone;
    // All queued bytes have been handed to the network. Raised from the event
    // loop, never from inside Send(), so a handler may queue the next piece.
    std::function<void(TWSocket*, int error)> OnDataSent;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    TSocketState state_ = wsClosed;
    int lastError_ = 0;
    friend struct Impl;
};

// A listening socket for the FTP client's active-mode data connection.
class TListenSocket : public QObject {
    Q_OBJECT
public:
    explicit TListenSocket(QObject* parent = nullptr);
    ~TListenSocket() override;

    // Listens on `address` (dotted IPv4) and a free port; false on failure,
    // with the error number in LastError().
    bool Listen(const std::string& address);
    int LocalPort() const;
    int LastError() const { return lastError_; }
    // The text of the last failure reported through OnError or an exception.
    const std::string& LastErrorText() const;
    // Accepts one waiting connection: a descriptor, or -1.
    int Accept();
    void Close();

    // A connection is waiting to be accepted.
    std::function<void(TListenSocket*)> OnSessionAvailable;

private:
    int fd_ = -1;
    int lastError_ = 0;
    QSocketNotifier* notifier_ = nullptr;
};
