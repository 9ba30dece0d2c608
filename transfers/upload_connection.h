#pragma once
// One upload: stores one of the user's shared files on the FTP server that
// a requester's download fetches it from. Every attempt sends the whole file.

#include "transfers/transfer_connection.h"

class TMyUploadConnection : public TTransferConnection {
    Q_OBJECT
public:
    TMyUploadConnection(TMainForm* owner, std::string host, std::string fileName, std::string size, std::string folder,
                        std::string user, std::string localName);

    bool finished = false;  // over; RemoveFinished releases it
    std::string folder;     // the shared file's folder, ending in "/"
    std::string user;       // the requesting user
    std::string localName;  // the shared file's name in `folder`

    void Begin();
    void Configure() override;
    void Resume();

    std::string LocalFile() const;

protected:
    const char* missingRowText() const override { return QT_TRANSLATE_NOOP("TMainForm", "Error in Upload index"); }
    void SessionClosed() override;
    void RequestDone(int error) override;
};
