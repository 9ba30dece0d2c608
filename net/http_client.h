#pragma once
// THttpCli: fetches one document over HTTP/1.0 without blocking the caller.
// The body is handed over chunk by chunk as it arrives; the end of the
// request is posted through the event loop, so it never runs inside the
// handler that caused it.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/http_response.h"

class TWSocket;

class EHttpException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum THttpRequest { httpGET };

// Error numbers of OnRequestDone beyond the socket's errno values. 3 is the
// aborted request; the rest lie outside the errno range.
enum THttpError {
    httperrNoError = 0,
    httperrAborted = 3,
    httperrBadUrl = 1001,          // not "http://host[:port]/path"
    httperrBadResponse = 1002,     // no "HTTP/1.x NNN" status line, or nothing at all
    httperrHeaderTooLarge = 1003,  // header block over kMaxHeaderBytes
    httperrBadLength = 1004,       // Content-Length not a plain number
    httperrTooManyRedirects = 1005,
    httperrShortBody = 1006,  // closed before Content-Length bytes came
};

class THttpCli : public QObject {
    Q_OBJECT
public:
    explicit THttpCli(QObject* parent = nullptr);
    ~THttpCli() override;

    static constexpr int kBufferSize = 8193;  // a chunk of up to 8192 bytes and its NUL
    static constexpr size_t kMaxHeaderBytes = 64 * 1024;
    static constexpr int kMaxRedirects = 5;

    // Settings.
    std::string URL;
    std::string Agent = "Mozilla/3.0 (compatible)";
    std::string Accept;
    std::string Sender;     // "From:"
    std::string Reference;  // "Referer:"
    bool NoCache = false;
    std::string ModifiedSince;                 // "If-Modified-Since:", as the server expects it
    std::string Username, Password;            // "Authorization: Basic"
    std::string ProxyUsername, ProxyPassword;  // "Proxy-Authorization: Basic"
    std::string Cookie;
    std::string ContentRange;  // "Range: bytes=", for example "100-"
    std::string Proxy;         // a proxy host; empty: straight to the URL's host
    std::string ProxyPort = "80";
    std::string LocalAddr = "0.0.0.0";
    bool MultiThreaded = false;
    // Milliseconds without any progress after which the request fails with
    // ETIMEDOUT; 0 waits for ever.
    int Timeout = 0;

    // Starts a GET of URL and returns at once. Throws EHttpException("HTTP
    // component is busy") while a request runs (until its OnRequestDone).
    void GetASync();
    // Stops a running request: OnRequestDone follows with httperrAborted.
    // Without one it only closes the connection if one is open.
    void Abort();

    bool Busy() const { return busy_; }
    // The response being received or last received.
    int StatusCode() const { return statusCode_; }
    const std::string& ReasonPhrase() const { return reasonPhrase_; }
    std::int64_t ContentLength() const { return contentLength_; }  // -1 when the server gave none
    std::int64_t RcvdCount() const { return rcvdCount_; }
    const std::vector<std::string>& RcvdHeader() const { return rcvdHeader_; }
    const std::string& Location() const { return location_; }  // the address after redirects
    const std::string& AbortReason() const { return abortReason_; }

    // The bytes of the request as they go on the wire for the current URL.
    std::string RequestText() const;

    // Events, in the order they fire for one request.
    std::function<void(THttpCli*)> OnDocBegin;
    std::function<void(THttpCli*, const char* data, int length)> OnDocData;
    std::function<void(THttpCli*, THttpRequest request, int error)> OnRequestDone;

private:
    enum Phase { Idle, Connecting, WaitingHeader, WaitingBody, Finished };
    using Target = THttpTarget;

    bool ParseUrl(const std::string& url, Target& target) const;
    std::string ResolveLocation(const std::string& location) const;
    void StartConnection();
    void DropSocket();
    void SocketConnected(int error);
    void SocketData();
    void SocketClosed(int error);
    void SocketError();
    void HeaderBytes(const char* data, int length);
    // Parses the header block; false (with the request ended) when it is bad.
    bool HeaderComplete(const std::string& block);
    void BodyBytes(const char* data, int length);
    // Ends the request: closes the connection and posts OnRequestDone.
    void Finish(int error);
    void Progress();

    std::unique_ptr<TWSocket> socket_;
    Target target_;
    Phase phase_ = Idle;
    bool busy_ = false;
    int redirects_ = 0;
    std::string header_;
    std::vector<char> buffer_;
    int statusCode_ = 0;
    std::string reasonPhrase_;
    std::int64_t contentLength_ = -1;
    std::int64_t rcvdCount_ = 0;
    std::vector<std::string> rcvdHeader_;
    std::string location_;
    std::string abortReason_;
    QTimer timeout_;
    // Counts requests, so that a posted end never reaches a later request.
    std::uint64_t generation_ = 0;
};
