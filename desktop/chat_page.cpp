// The chat page for the user's nickname in the embedded browser.

#include "app/addresses.h"
#include "app/main_form.h"
#include "profile/person.h"

namespace {

// A query value: every byte but the unreserved ones percent-encoded, so that
// a nickname with "&", "#" or blanks stays one value of "nick".
std::string QueryValue(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace

void TMainForm::OpenChatPage() {
    ChatBrowser.Navigate(ChatPageUrl() + "?nick=" + QueryValue(person->name));
}
