#pragma once
// Keeps an always-on node trying until it is logged in. Every attempt that
// ends without a session (the server index unreachable, the chosen server
// not listed, a refused connection, a full server) is logged with its cause
// and made again after a delay that starts at 10 s and doubles up to 5
// minutes; a login resets it. A session that drops after a login is
// reconnected by the form itself, as in the window. Answers that waiting
// cannot mend (password refused, incompatible versions, the server's
// message) are reported as fatal, with the exit status that names them.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <string>

class TMainForm;

// Exit statuses of the node (sysexits.h values, which systemd names).
namespace NodeExit {
constexpr int Usage = 2;
constexpr int ServerMessage = 69;    // EX_UNAVAILABLE: the server sent a message (404)
constexpr int ControlSocket = 73;    // EX_CANTCREAT: the control socket could not be opened
constexpr int FolderInUse = 75;      // EX_TEMPFAIL: another sondrel holds the program folder
constexpr int Incompatible = 76;     // EX_PROTOCOL: the server speaks another version
constexpr int PasswordRefused = 77;  // EX_NOPERM: the server refused the password
constexpr int NoProfile = 78;        // EX_CONFIG: the profile names no user
}  // namespace NodeExit

// The first delay, doubled after each failed attempt up to the longest.
struct RetryDelays {
    std::chrono::milliseconds first{10000};
    std::chrono::milliseconds longest{300000};
};

class TConnectRetry : public QObject {
    Q_OBJECT
public:
    using Delays = RetryDelays;
    explicit TConnectRetry(TMainForm& form, Delays delays = Delays(), QObject* parent = nullptr);

    // Why the attempt under way will end without a session (named by the next log line).
    void noteCause(const std::string& cause);
    // The server list is being fetched and probed: the attempt is not over.
    void setChoosing(bool on);
    // The operator disconnected: no attempt until resume().
    void hold();
    void resume();

    bool held() const { return held_; }
    bool loggedIn() const { return loggedIn_; }
    bool choosing() const { return choosing_; }
    // Seconds until the next attempt, -1 when none is waiting.
    int secondsToNextAttempt() const;
    const std::string& lastCause() const { return lastCause_; }

signals:
    // A failure that waiting cannot mend: the exit status and one line saying why.
    void fatal(int status, const std::string& line);

private:
    void statusChanged();
    void serverAbandoned(const std::string& status, const std::string& message);
    void sweep();
    void attempt();
    std::string connectFailure() const;
    // The exit line after the same name logged in elsewhere: what happened and what to do.
    std::string TakenOverLine() const;

    TMainForm& form_;
    Delays delays_;
    std::chrono::milliseconds next_;
    QTimer sweep_, retry_;
    bool loggedIn_ = false, held_ = false, choosing_ = false, failedBeforeLogin_ = false;
    int attempts_ = 0;
    std::string cause_, lastCause_, lastStatus_;
};
