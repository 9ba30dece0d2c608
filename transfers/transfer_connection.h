#pragma once
// What a download and an upload have in common: one FTP client, the timers,
// the progress counters, the row lookup, and a release that is safe while
// one of the connection's blocking FTP calls is still on the stack.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <string>

#include "net/ftp_client.h"

class TMainForm;
class TListView;

class TTransferConnection : public QObject {
    Q_OBJECT
public:
    TTransferConnection(TMainForm* owner, TListView& list, std::string host, std::string fileName, std::string size);
    ~TTransferConnection() override;

    TFtpClient* ftp;  // owned; null once released
    TMainForm* owner;
    QTimer tickTimer;  // counts `tenths` while the FTP session is connected
    // 64-bit, unlike the 32-bit counters of old: files past 2 GiB count right.
    std::int64_t firstCount = 0;  // first progress count of the session; 0 = none yet
    std::int64_t lastCount = 0;   // latest progress count
    bool abortFlag = false;
    std::int64_t tenths = 0;
    std::string size;  // decimal text, as given
    std::string host;
    std::string fileName;  // as listed, no folder
    QTimer startTimer;     // one shot: the first attempt

    // The row of this transfer, or -1 after the list's error message.
    int FindRow();

    // Stops every timer and event and destroys the FTP client (which aborts
    // what it is doing); the object itself goes once none of its calls is
    // left on the stack. The caller must forget the pointer.
    void Release();

protected:
    // Marks a call of this connection as running, so Release() defers the delete.
    class Busy {
    public:
        explicit Busy(TTransferConnection& c) : c_(c) { ++c_.depth_; }
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        TTransferConnection& c_;
    };

    bool released() const { return released_; }
    // The size as a count (checked to be decimal before the connection was made).
    std::int64_t sizeValue() const { return sizeValue_; }
    TListView& list;

    // The list's message when the row is missing ("Error in download index").
    virtual const char* missingRowText() const = 0;
    virtual void Configure() = 0;

    // Handlers both engines share.
    void SessionConnected();
    bool Progress(std::int64_t count);  // returns the abort flag for the client
    // Points the client's events at the handlers of this connection.
    void AttachEvents();
    virtual void SessionClosed() = 0;
    virtual void RequestDone(int error) = 0;

private:
    int depth_ = 0;
    bool released_ = false;
    std::int64_t sizeValue_ = 0;
};
