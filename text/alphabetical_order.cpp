#include "text/alphabetical_order.h"

#include <unicode/coll.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

#include "text/code_page.h"
#include "text/search_fold.h"

namespace {

// The collator, one for each thread (a collator is not to be shared while in
// use): Lithuanian, case ignored.
const icu::Collator* Alphabet() {
    thread_local const std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale("lt"), status));
        if (U_FAILURE(status)) return std::unique_ptr<icu::Collator>();
        made->setStrength(icu::Collator::SECONDARY);
        return made;
    }();
    return collator.get();
}

}  // namespace

std::string AlphabeticalKey(std::string_view bytes) {
    std::string key;
    AlphabeticalKeyInto(bytes, key);
    return key;
}

void AlphabeticalKeyInto(std::string_view bytes, std::string& out) {
    const icu::Collator* alphabet = Alphabet();
    if (!alphabet) {
        // No collation data: the folded text, which orders by code point.
        FoldForSearchInto(bytes, out);
        std::erase(out, '\0');
        out.insert(out.begin(), '\1');  // never empty
        return;
    }
    icu::UnicodeString text;
    if (IsUtf8(bytes)) {
        text = icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size())));
    } else {
        for (const unsigned char b : bytes) text.append(static_cast<UChar32>(Windows1257Char(b)));
    }
    // A key is mostly a byte or two a letter and a few more; its length with
    // the closing zero byte comes back when the room was short.
    out.resize(text.length() * 2 + 16);
    int32_t length =
        alphabet->getSortKey(text, reinterpret_cast<uint8_t*>(out.data()), static_cast<int32_t>(out.size()));
    if (length > static_cast<int32_t>(out.size())) {
        out.resize(static_cast<size_t>(length));
        length = alphabet->getSortKey(text, reinterpret_cast<uint8_t*>(out.data()), length);
    }
    out.resize(length > 0 ? static_cast<size_t>(length) - 1 : 0);  // without the closing zero
    if (out.empty()) out.push_back('\1');
}

void AsTitleInto(std::string_view bytes, std::string& out) {
    out.clear();
    bool wordBegins = true;
    auto put = [&](char32_t c) {
        const bool capital = wordBegins;
        wordBegins = c == ' ';
        if (c < 0x80) {  // (most of every tag)
            if (capital && c >= 'a' && c <= 'z') c = c - 'a' + 'A';
            if (!capital && c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
            out.push_back(static_cast<char>(c));
            return;
        }
        const auto u = static_cast<UChar32>(c);
        AppendUtf8(out, static_cast<char32_t>(capital ? u_toupper(u) : u_tolower(u)));
    };
    if (!IsUtf8(bytes)) {
        for (const unsigned char b : bytes) put(Windows1257Char(b));
        return;
    }
    for (size_t at = 0; at < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(bytes[at + k]) & 0x3F);
        put(c);
        at += length;
    }
}
