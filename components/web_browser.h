#pragma once
// The embedded browser of the chat page: the address it was last sent to.

#include <QObject>
#include <string>

class TWebBrowser : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const std::string& LocationURL() const { return url_; }
    void Navigate(const std::string& url) {
        url_ = url;
        emit navigated(url_);
    }

signals:
    void navigated(const std::string& url);

private:
    std::string url_;
};
