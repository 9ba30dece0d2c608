#include "gui/chat_view.h"

#include <unistd.h>

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdlib>

#include "components/web_browser.h"
#include "gui/text_codec.h"
#ifdef SONDREL_HAVE_WEBENGINE
#include <QWebEngineView>
#endif

bool ChatView::CanEmbedBrowser() {
#ifdef SONDREL_HAVE_WEBENGINE
    const char* noSandbox = std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
    return ::geteuid() != 0 || (noSandbox && *noSandbox && std::string(noSandbox) != "0");
#else
    return false;
#endif
}

ChatView::ChatView(TWebBrowser& browser, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
#ifdef SONDREL_HAVE_WEBENGINE
    if (CanEmbedBrowser()) {
        web_ = new QWebEngineView(this);
        web_->setObjectName("ChatBrowser");
        layout->addWidget(web_);
    }
#endif
    if (!CanEmbedBrowser()) buildAddressView();
    connect(&browser, &TWebBrowser::navigated, this, &ChatView::navigate);
    if (!browser.LocationURL().empty()) navigate(browser.LocationURL());
}

void ChatView::buildAddressView() {
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    addressLabel_ = new QLabel(this);
    addressLabel_->setObjectName("ChatBrowser");
    addressLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addressLabel_->setWordWrap(true);
    addressLabel_->setAlignment(Qt::AlignCenter);
    openButton_ = new QPushButton(tr("Atidaryti narsykleje"), this);
    openButton_->setEnabled(false);
    connect(openButton_, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl(address_, QUrl::TolerantMode)); });
    layout->addStretch();
    layout->addWidget(addressLabel_);
    layout->addWidget(openButton_, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void ChatView::navigate(const std::string& url) {
    address_ = ToQString(url);
#ifdef SONDREL_HAVE_WEBENGINE
    if (web_) {
        web_->load(QUrl(address_, QUrl::TolerantMode));
        return;
    }
#endif
    addressLabel_->setText(address_);
    openButton_->setEnabled(!address_.isEmpty());
}
