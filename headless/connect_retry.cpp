#include "headless/connect_retry.h"

#include <algorithm>

#include "app/main_form.h"
#include "profile/person.h"

namespace {

int Seconds(std::chrono::milliseconds ms) {
    return static_cast<int>((ms.count() + 999) / 1000);
}

// "20 s", or "0.4 s" for the short delays of a test.
std::string DelayText(std::chrono::milliseconds ms) {
    if (ms.count() % 1000 == 0) return std::to_string(ms.count() / 1000) + " s";
    return std::to_string(ms.count() / 1000) + "." + std::to_string(ms.count() % 1000 / 100) + " s";
}

// The server's word when the same name logs in from elsewhere: the older
// session is closed, and coming back would only take the name back in turn.
constexpr const char* kTakenOver = "Prisijungta-kitur";

}  // namespace

TConnectRetry::TConnectRetry(TMainForm& form, Delays delays, QObject* parent)
    : QObject(parent), form_(form), delays_(delays), next_(delays.first) {
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &TConnectRetry::attempt);
    sweep_.setInterval(std::min(std::chrono::milliseconds(1000), delays_.first));
    connect(&sweep_, &QTimer::timeout, this, &TConnectRetry::sweep);
    sweep_.start();
    connect(&form_.statusLabel, &TControl::changed, this, &TConnectRetry::statusChanged);
    connect(&form_, &TMainForm::serverAbandoned, this, &TConnectRetry::serverAbandoned);
}

void TConnectRetry::noteCause(const std::string& cause) {
    cause_ = cause;
}

void TConnectRetry::setChoosing(bool on) {
    choosing_ = on;
}

void TConnectRetry::hold() {
    held_ = true;
    retry_.stop();
}

void TConnectRetry::resume() {
    held_ = false;
    next_ = delays_.first;
}

int TConnectRetry::secondsToNextAttempt() const {
    return retry_.isActive() ? Seconds(std::chrono::milliseconds(retry_.remainingTime())) : -1;
}

// The session's steps show in the status label; the ones that matter here
// are the start of a connection, the login and the close.
void TConnectRetry::statusChanged() {
    const std::string& status = form_.statusLabel.Text();
    if (status == lastStatus_) return;
    lastStatus_ = status;
    if (status == "Version check was successfull") {
        loggedIn_ = true;
        next_ = delays_.first;
        cause_.clear();
    } else if (status == "Server is full. Try again later.") {
        noteCause("the server is full");
    } else if (status == "Request to server timed out") {
        noteCause("the server timed the request out");
    } else if (status == "Not Connected") {
        // A connection that never got to a login: the growing delay governs,
        // not the form's fixed ten seconds (which the close starts after this).
        failedBeforeLogin_ = !loggedIn_;
        if (failedBeforeLogin_ && cause_.empty()) cause_ = connectFailure();
        loggedIn_ = false;
    }
}

void TConnectRetry::serverAbandoned(const std::string& status, const std::string& message) {
    const bool mendable = status != "User login failed!" && status != "Incompatible server and client versions!" &&
                          status != "Unknown server message received!" &&
                          status != "Server is running the message for you!";
    if (!mendable) hold();  // the node ends; nothing more is tried meanwhile
    if (status == "User login failed!")
        emit fatal(NodeExit::PasswordRefused, "the server refused the password of this user (Temp/person.txt)");
    else if (status == "Incompatible server and client versions!" || status == "Unknown server message received!")
        emit fatal(NodeExit::Incompatible, "the server speaks another protocol version: " + status);
    else if (status == "Server is running the message for you!" && message.rfind(kTakenOver, 0) == 0)
        emit fatal(NodeExit::ServerMessage, TakenOverLine());
    else if (status == "Server is running the message for you!")
        emit fatal(NodeExit::ServerMessage, "the server's message: " + message);
    else
        noteCause("the server gave up the session: " + status);
}

// An attempt is over when nothing is connecting, choosing or waiting to run.
void TConnectRetry::sweep() {
    if (failedBeforeLogin_) {
        failedBeforeLogin_ = false;
        form_.ConnectTimer.stop();
    }
    if (held_ || choosing_ || loggedIn_ || retry_.isActive() || form_.ConnectTimer.isActive()) return;
    if (form_.MyClient.State() != wsClosed || form_.SearchClient.State() != wsClosed) return;
    lastCause_ = !cause_.empty() ? cause_ : !form_.serverAddress.empty() ? connectFailure() : "not connected";
    cause_.clear();
    form_.LogDebug("Not logged in (" + lastCause_ + "); next attempt in " + DelayText(next_));
    retry_.start(next_);
    next_ = std::min(next_ * 2, delays_.longest);
}

std::string TConnectRetry::TakenOverLine() const {
    const std::string name = form_.person ? form_.person->name : std::string();
    return "the user " + name + " logged in to the server from another computer, so the server ended this " +
           "node's session (\"" + kTakenOver + "\"); the node stopped rather than take the name back. " +
           "Stop the other client, or give this node a user name of its own in Temp/person.txt, then start it again";
}

std::string TConnectRetry::connectFailure() const {
    const std::string& error = form_.MyClient.LastErrorText();
    return "could not connect to " + form_.serverAddress + (error.empty() ? "" : ": " + error);
}

void TConnectRetry::attempt() {
    if (held_ || form_.MyClient.State() != wsClosed) return;
    form_.LogDebug("Connecting again, attempt " + std::to_string(++attempts_ + 1));
    form_.ConnectButtonClick();
}
