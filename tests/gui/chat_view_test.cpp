#include "components/web_browser.h"
#include "gui/chat_view.h"

#include <QLabel>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Without the embedded browser the page is its address and a button.
TEST(ChatView, AsRootWithTheSandboxOnTheAddressViewServesAndFollowsNavigation) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root meets the renderer's refusal";
    const std::string saved = std::getenv("QTWEBENGINE_DISABLE_SANDBOX") ? std::getenv("QTWEBENGINE_DISABLE_SANDBOX") : "";
    unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    EXPECT_FALSE(ChatView::CanEmbedBrowser());
    TWebBrowser browser;
    ChatView view(browser);
    browser.Navigate("http://127.0.0.1:8080/kelmo/index-js.html?nick=Jonas");
    auto* label = view.findChild<QLabel*>("ChatBrowser");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "http://127.0.0.1:8080/kelmo/index-js.html?nick=Jonas");
    if (!saved.empty()) setenv("QTWEBENGINE_DISABLE_SANDBOX", saved.c_str(), 1);
}

}  // namespace
