#pragma once
// The chat page's browser: follows ChatBrowser's navigation. With Qt
// WebEngine in the build it shows the page itself; without it, the address
// and a button that opens it in the system browser.

#include <QString>
#include <QWidget>

class TWebBrowser;
class QLabel;
class QPushButton;
#ifdef SONDREL_HAVE_WEBENGINE
class QWebEngineView;
#endif

class ChatView : public QWidget {
    Q_OBJECT
public:
    explicit ChatView(TWebBrowser& browser, QWidget* parent = nullptr);

    // The address last shown (empty before the first navigation).
    const QString& Address() const { return address_; }

private:
    void navigate(const std::string& url);

    QString address_;
#ifdef SONDREL_HAVE_WEBENGINE
    QWebEngineView* web_ = nullptr;
#else
    QLabel* addressLabel_ = nullptr;
    QPushButton* openButton_ = nullptr;
#endif
};
