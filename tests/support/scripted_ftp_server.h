#pragma once
// An FTP server played by a script, for the replies a real server will not
// give (REST refused, a stall, a dropped connection, odd replies, more data
// than the file has). It listens on `port` of `address` (0: a free port), accepts one control connection and runs the
// script on a thread of its own with plain blocking sockets; every read has a
// generous bound, so a client that misbehaves cannot hang the test.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedFtpSession {
public:
    ScriptedFtpSession(int control, const std::string& address, std::vector<std::string>& commands, std::mutex& mutex);
    ~ScriptedFtpSession();

    // Raw bytes on the control connection (pieces may be sent one by one).
    void Send(const std::string& bytes);
    // The next command line without its line end; "" when the client closed.
    std::string Next();
    // Reads a command and answers it with `reply` + CR LF; returns the command.
    std::string Answer(const std::string& reply);
    // Greeting, USER, PASS and TYPE answered as a real server would.
    void Login();
    // Answers PASV with the port of a fresh data listener (address numbers
    // as given) and accepts the client's data connection.
    void Passive(const std::string& addressNumbers = "");
    bool AcceptData();
    // False once the client has closed the data connection.
    bool SendData(const std::string& bytes);
    // Sends `chunk` again and again until the client closes the data
    // connection or `limit` bytes have gone; the bytes sent.
    size_t StreamData(const std::string& chunk, size_t limit);
    void CloseData();
    void CloseControl();
    // Waits until the client closes the control connection.
    void WaitForClose();
    int DataListenPort() const { return dataPort_; }

private:
    int control_;
    int dataListener_ = -1;
    int data_ = -1;
    int dataPort_ = 0;
    std::string address_;
    std::string pending_;
    std::vector<std::string>& commands_;
    std::mutex& mutex_;
};

class ScriptedFtpServer {
public:
    using Script = std::function<void(ScriptedFtpSession&)>;
    ScriptedFtpServer(const std::string& address, Script script, int port = 0);
    ~ScriptedFtpServer();

    int port() const { return port_; }
    std::string portText() const { return std::to_string(port_); }
    std::vector<std::string> commands() const;
    bool finished() const { return finished_; }

private:
    int listener_ = -1;
    int port_ = 0;
    std::string address_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> commands_;
    std::atomic<bool> finished_{false};
};
