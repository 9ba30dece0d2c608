#pragma once
// The download engine: at most 50 downloads, each with its own FTP client.

class TMainForm;

class TMyDownloadPool {
public:
    explicit TMyDownloadPool(TMainForm* owner) : owner(owner) {}
    TMainForm* owner;
};
