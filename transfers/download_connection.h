#pragma once
// One download: fetches a file from the FTP server into Downloaded/Temp,
// always resuming at the length already there, and moves it to Downloaded
// once it is whole.

#include "transfers/transfer_connection.h"

class TMyDownloadConnection : public TTransferConnection {
    Q_OBJECT
public:
    TMyDownloadConnection(TMainForm* owner, std::string host, std::string fileName, std::string size, std::string user);

    std::string user;  // the owner of the file ("Vartotojas")

    void Begin();
    void Configure() override;
    void Stop();
    void Resume();
    // "230 REQUEST|DELETE|...": the request is fulfilled or given up.
    std::string DeleteLine(const std::string& owner, const std::string& file) const;

    std::string WorkingFile() const;
    std::string FinishedFile() const;

protected:
    const char* missingRowText() const override { return "Error in download index"; }
    void SessionClosed() override;
    void RequestDone(int error) override;
};
