// The program's bytes read in the window as their writer meant them.

#include "gui/text_codec.h"

#include <gtest/gtest.h>

#include <QSet>

#include "text/code_page.h"

TEST(TextCodec, BytesBecomeTextAsUtf8ElseAsTheBalticCodePage) {
    const struct {
        std::string bytes;
        const char* shown;  // UTF-8
    } cases[] = {
        {"Foje - Laisve.mp3", "Foje - Laisve.mp3"},
        {"\xC5\xBD"
         "alias \xC4\x8D"
         "ia",
         "Žalias čia"},  // valid UTF-8 stays UTF-8
        {"\xDE"
         "alias \xE8"
         "ia",
         "Žalias čia"},  // Windows-1257
        {"\xC0\xE0\xD0\xF0\xDB\xFB", "ĄąŠšŪū"},
        {"\x80 \x96 \xB5", "€ – µ"},
        {"\xC5\xBD"
         "alias \xE8",
         "Å½alias č"},  // mixed: not UTF-8, all Windows-1257
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ToQString(c.bytes), QString::fromUtf8(c.shown)) << c.bytes;
}

TEST(TextCodec, EveryByteStaysVisibleAndDistinct) {
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    const QString text = ToQString(all);
    ASSERT_EQ(text.size(), 255);
    QSet<QChar> seen(text.begin(), text.end());
    EXPECT_EQ(seen.size(), 255);
}

TEST(TextCodec, TypedTextGoesBackAsUtf8) {
    EXPECT_EQ(FromQString(QString::fromUtf8("Šiauliai")), "\xC5\xA0iauliai");
    EXPECT_EQ(ToQString(FromQString(QString::fromUtf8("Ąžuolas"))), QString::fromUtf8("Ąžuolas"));
}

TEST(TextCodec, TheWindowReadsBytesAsTheIndexServerDoes) {
    // The server folds what text/code_page.h makes of the bytes; the window shows the same characters.
    for (const char* bytes : {"plain",
                              "\xC5\xBD"
                              "alias",
                              "\xDE"
                              "alias",
                              "\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC5", "\x80\x81\x90",
                              "\xF0\x9F\x8E\xB5", "a\xEF\xBF\xBF"})
        EXPECT_EQ(ToQString(std::string(bytes)), QString::fromStdString(AsUtf8(bytes))) << bytes;
}
