#pragma once
// The FTP client of the transfer engines: one request runs a whole session
// (connect, log in, set the type, open the data connection, move one file,
// quit) and reports progress and its end through events.
//
// Blocking calls. RestartGet(), RestartPut() and Quit() return only when
// their request has ended, and run the event loop meanwhile (a QEventLoop
// processing events until the request is over), so timers and socket events
// of every other object are handled inside them.
// Each returns true on success. A call made while a request is running is
// refused without effect (false, no event, the running request goes on).
//
// What the owner may do:
// - assign the properties and the events before a request; the events are
//   std::function members and may be reassigned at any time, also from a
//   handler (the client calls a copy);
// - start a new request from OnRequestDone or any later handler: the client
//   is ready again before OnRequestDone fires;
// - delete the client at any time: from any of its event handlers, from a
//   handler of another object that runs inside a blocking call of this client,
//   or between requests. Deleting it aborts the running request and closes
//   its connections at once; no event of this client fires after that (no
//   OnRequestDone for the aborted request), and the blocking call still on the
//   stack returns false without touching the released client.
// What the owner must do:
// - after a blocking call returns false, the client may have been deleted
//   (with its owner, when the owner released both): code after the call must
//   not use either unless it checks a guard of its own;
// - not delete the client from another thread (everything runs on the thread
//   that created it).
//
// Event order: OnSessionConnected(error) when the control connection is made
// (or failed: non-zero error, then OnRequestDone with an error and no
// OnSessionClosed); OnProgress during the transfer; at the end OnSessionClosed
// (the control connection closed: after QUIT, after a failure, or dropped by
// the server) and then OnRequestDone.

#include <netinet/in.h>

#include <QElapsedTimer>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/ftp_local_file.h"
#include "net/ftp_reply.h"

class TWSocket;
class TListenSocket;
class QTimer;

enum TFtpState {
    ftpNotConnected,
    ftpReady,
    ftpInternalReady,
    ftpDnsLookup,
    ftpConnected,
    ftpAbort,
    ftpInternalAbort,
    ftpWaitingBanner,
    ftpWaitingResponse
};

enum TFtpRequest { ftpNone, ftpRestartGetAsync, ftpRestartPutAsync, ftpQuitAsync };

class TFtpClient : public QObject {
    Q_OBJECT
public:
    explicit TFtpClient(QObject* parent = nullptr);
    ~TFtpClient() override;

    // Properties, set before each request.
    std::string HostName;  // name or dotted IPv4 address
    std::string Port = "21";
    std::string UserName;
    std::string PassWord;
    std::string HostFileName;  // argument of RETR / STOR
    std::string HostDirName;   // CWD only when not empty
    std::string LocalFileName;
    bool Passive = false;  // false: the server connects to a port we listen on (PORT)
    bool Binary = true;    // TYPE I, else TYPE A
    int Timeout = 15;      // seconds a request may go without progress

    // Byte offset in the file where the next transfer starts. RestartGet sets
    // it from the local file's size; a put uses it as it stands. It returns to
    // 0 after every request.
    int64_t ResumeAt = 0;
    // The length the local file of a get may reach (-1: no limit). Once that
    // many bytes are on disk the transfer is complete: bytes beyond it are
    // never written, and a server that still sends gets its data connection
    // closed and a QUIT. A local file already that long asks for no data.
    int64_t SizeLimit = -1;

    bool RestartGet();
    bool RestartPut();
    bool Quit();

    TFtpState State() const { return state_; }
    bool Busy() const { return request_ != ftpNone; }
    TFtpRequest RequestType() const { return request_; }
    // The last reply on success; the text of what failed otherwise ("550 ...",
    // "426 Timeout", "Unable to open local file" ...).
    const std::string& ErrorMessage() const { return errorMessage_; }
    // The code that goes with ErrorMessage(): the last reply code, or the
    // failing one (426 for a time-out or an abort).
    int StatusCode() const { return statusCode_; }
    // The last line written to the display (commands sent, replies, notes
    // such as "! Abort requested"); OnDisplay sees every line.
    const std::string& DisplayText() const { return displayText_; }
    // The server of the last get sent more than SizeLimit bytes.
    bool Overran() const { return overran_; }

    // Events; the sender is the client.
    std::function<void(TFtpClient*, int error)> OnSessionConnected;
    std::function<void(TFtpClient*, int64_t count, bool& abort)> OnProgress;
    std::function<void(TFtpClient*, TFtpRequest request, int error)> OnRequestDone;
    std::function<void(TFtpClient*, int error)> OnSessionClosed;
    std::function<void(TFtpClient*)> OnStateChange;
    std::function<void(TFtpClient*, const std::string& line)> OnDisplay;

    // Transfer buffers. A download writes every piece it receives to disk
    // at once, at most kWriteChunk bytes, so that each progress count is the
    // length on disk; an upload reads and queues kReadChunk at a time.
    static constexpr int kReadChunk = 256 * 1024;
    static constexpr size_t kWriteChunk = 64 * 1024;

private:
    enum class Phase { Idle, Banner, User, Pass, Cwd, Type, DataSetup, DataConnect, Rest, Transfer, Quit, Closing };
    struct Call;
    struct Shared;

    template <class Fn, class... Args>
    bool Emit(const Fn& fn, Args&&... args);

    // Each step returns false when the client was destroyed by a handler it
    // called: the caller then returns at once without touching members.

    // The request and its end (ftp_client.cpp).
    bool Run(TFtpRequest request);
    bool Start();
    bool Resolve();
    bool SetState(TFtpState state);
    bool Display(const std::string& line);
    bool Send(const std::string& command);
    bool Fail(int code, const std::string& text);
    bool Finish();
    void TimeoutTick();

    // The control connection and its replies (ftp_client_control.cpp).
    void ControlConnected(int error);
    void ControlData();
    void ControlClosed(int error);
    bool HandleReply(const TFtpReply& reply);
    bool AfterLogin();
    bool StartRest();
    bool StartTransfer();
    bool TransferReply(const TFtpReply& reply);

    // The data connection and the transfer (ftp_client_data.cpp).
    bool AfterType();
    bool AfterDataSetup(const TFtpReply& reply);
    void DataConnected(int error);
    void DataAvailable();
    void DataClosed(int error);
    void DataSent();
    void ListenerReady();
    bool FeedUpload();
    bool TransferMaybeDone();
    bool Progress();
    bool AbortTransfer();
    bool WriteReceived(size_t length);
    bool EndAtLimit();
    bool AtLimit() const { return SizeLimit >= 0 && ResumeAt + moved_ >= SizeLimit; }
    void ResetTransfer();

    std::shared_ptr<Shared> shared_;
    TWSocket* ctrl_;
    TWSocket* data_;
    TListenSocket* listener_;
    QTimer* timeoutTimer_;
    QElapsedTimer sinceProgress_;
    int64_t timeLimitMs_ = 0;

    TFtpState state_ = ftpReady;
    TFtpRequest request_ = ftpNone;
    Call* call_ = nullptr;
    // Changes with every request, so a step can tell that the request it
    // served has ended while a handler ran.
    uint64_t serial_ = 0;
    Phase phase_ = Phase::Idle;
    TFtpReplyParser parser_;
    int repliesOwed_ = 0;  // commands (and the greeting) without their final reply yet
    sockaddr_in server_{};
    std::string serverAddress_;  // dotted, for both connections
    bool sessionOpen_ = false;   // control connection up, OnSessionClosed still owed
    int result_ = 0;             // the request's error, decided before QUIT
    std::string errorMessage_;
    int statusCode_ = 0;
    std::string displayText_;

    // Transfer.
    TFtpLocalFile file_;
    std::vector<char> buffer_;
    int64_t moved_ = 0;   // get: bytes of this request on disk; put: bytes given to the network
    int64_t queued_ = 0;  // upload bytes given to the socket
    bool dataOpen_ = false;
    bool dataClosed_ = false;
    bool closingData_ = false;      // our FIN is on its way
    bool transferStarted_ = false;  // the preliminary reply came
    bool completion_ = false;       // the completion reply came
    bool aborted_ = false;
    bool eof_ = false;
    bool feeding_ = false;
    bool overran_ = false;
};
