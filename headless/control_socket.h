#pragma once
// The node's control socket: a Unix-domain socket (mode 0600, so only its
// owner may drive the node) taking the console's commands, one a line, and
// answering each. The answer's lines come as "> text" (output) or "! text"
// (an error), and a line "." ends it. At most 16 connections at once; a
// connection that breaks the input bounds, or lets its answers pile up
// past 4 MiB unread, is closed.

#include <QObject>
#include <map>
#include <memory>
#include <string>

class THeadlessConsole;

class TControlSocket : public QObject {
    Q_OBJECT
public:
    TControlSocket(THeadlessConsole& console, QObject* parent = nullptr);
    ~TControlSocket() override;

    // Listens at `path`; a socket left there by a node that is gone is
    // replaced, one a live node answers on is not. False and why on failure.
    bool listen(const std::string& path, std::string& error);

private:
    class Connection;
    void accept();
    void drop(int fd);

    THeadlessConsole& console_;
    std::string path_;
    int fd_ = -1;
    std::map<int, std::unique_ptr<Connection>> connections_;
};
