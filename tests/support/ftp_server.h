#pragma once
// A real FTP server (Debian's pyftpdlib, tests/support/ftp_server.py) for the
// tests of the FTP client and the transfer engines: anonymous login with
// write permission on `root`, on `address`:`port` (0: a free port). The
// constructor returns once the server accepts connections; the destructor
// kills it.

#include <sys/types.h>

#include <string>

class FtpServer {
public:
    FtpServer(const std::string& address, const std::string& root, int port = 1510);
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    bool running() const { return port_ > 0; }
    const std::string& address() const { return address_; }
    int port() const { return port_; }
    std::string portText() const { return std::to_string(port_); }
    // Kills the server now (a server that goes away mid-test).
    void stop();

private:
    std::string address_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// Path of the server script, for programs that start it themselves.
std::string FtpServerScript();
