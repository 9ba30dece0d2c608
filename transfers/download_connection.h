#pragma once
// One download: fetches a file from the FTP server into a partial file under
// Downloaded/Temp, always resuming at the length already there, and moves it
// to Downloaded once it has the announced length, never over a file there.

#include "transfers/transfer_connection.h"

class TMyDownloadConnection : public TTransferConnection {
    Q_OBJECT
public:
    TMyDownloadConnection(TMainForm* owner, std::string host, std::string fileName, std::string size, std::string user);

    std::string user;        // the owner of the file ("Vartotojas")
    bool delivered = false;  // the whole file is in Downloaded; nothing changes its row any more
    bool paused = false;     // the user paused it: it waits for "Testi"

    void Begin();
    void Configure() override;
    void Stop();
    void Resume();
    // "230 REQUEST|DELETE|...": the request is fulfilled or given up.
    std::string DeleteLine(const std::string& owner, const std::string& file) const;

    // The partial file, in the folder of this owner's file of this size.
    std::string WorkingFile() const;
    // Where the finished file goes when that name is free in Downloaded.
    std::string FinishedFile() const;

protected:
    const char* missingRowText() const override { return QT_TRANSLATE_NOOP("TMainForm", "Error in download index"); }
    void SessionClosed() override;
    void RequestDone(int error) override;

private:
    // One attempt: a partial that is already whole is delivered at once,
    // one longer than the file is dropped; otherwise the client resumes it.
    void Attempt();
    // Length of the partial file, -1 when there is none.
    std::int64_t PartialLength() const;
    // The partial file has the announced length. An empty file is whole as
    // soon as an attempt ends, even one that reached no server: its partial
    // file is made here when there is none.
    bool Whole() const;
    // Moves the whole file into Downloaded under a free name, queues the
    // DELETE line and shows "Done" on `row`. False (and one debug line) when
    // the file cannot be moved: the row then waits and a later attempt tries again.
    bool Deliver(int row);
    // The row waits, showing `status` (or "Paused") and `reason` when there is one.
    void Wait(int row, const char* status, const std::string& reason);
    bool deliveryTried_ = false;  // this attempt has tried to deliver (one try, one line)
    // The server ignored this attempt's restart point: the partial is spliced.
    bool RestartIgnored() const;
    // Drops such a partial (once an attempt) and lets the row wait for a
    // fresh attempt from zero.
    void DropSplicedPartial(int row);
    std::int64_t resumedFrom_ = 0;  // the length this attempt resumed at
    bool splicedDropped_ = false;
};
