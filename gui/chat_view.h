#pragma once
// The chat page's browser: follows ChatBrowser's navigation. With Qt
// WebEngine in the build it shows the page itself; without it (or where it
// cannot start), the address and a button that opens it in the system browser.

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
    // WebEngine's renderer refuses to run as root with its sandbox on, and
    // takes the whole program down with it: there the address view serves.
    static bool CanEmbedBrowser();

private:
    void navigate(const std::string& url);
    void buildAddressView();

    QString address_;
#ifdef SONDREL_HAVE_WEBENGINE
    QWebEngineView* web_ = nullptr;
#endif
    QLabel* addressLabel_ = nullptr;
    QPushButton* openButton_ = nullptr;
};
