#pragma once
// The upload engine: at most 10 uploads, each with its own FTP client.

class TMainForm;

class TMyUploadPool {
public:
    explicit TMyUploadPool(TMainForm* owner) : owner(owner) {}
    TMainForm* owner;
};
