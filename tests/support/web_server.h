#pragma once
// A real web server for the tests: Python's http.server serving a folder on
// a loopback address of the test's own and a free port.

#include <QProcess>
#include <string>

class WebServer {
public:
    // Starts serving `folder` and waits until it accepts connections.
    WebServer(const std::string& address, const std::string& folder);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    bool running() const { return running_; }
    int port() const { return port_; }
    // "http://address:port" followed by `path` ("/pelkor/servlist.txt").
    std::string url(const std::string& path) const;

private:
    std::string address_;
    int port_ = 0;
    bool running_ = false;
    QProcess process_;
};

// A port nobody listens on at `address` right now (0 when none was found).
int FreePort(const std::string& address);
// Whether something accepts connections at address:port.
bool Accepts(const std::string& address, int port);
