#pragma once
// The texts of ID3v2 frames as the full tag reader gives them: every value of
// a frame in its own encoding, made into one clean field of a list row.

#include <cstddef>
#include <string>
#include <string_view>

// A field holds at most this many bytes, as the list's value buffers do.
inline constexpr std::size_t kMaxFieldBytes = 1023;

// The text encodings an ID3v2 frame names in its first byte.
enum class TextEncoding : unsigned char { Latin1 = 0, Utf16 = 1, Utf16BigEndian = 2, Utf8 = 3 };

// One value of an encoded text that ends at its terminator (or at the end of
// `bytes`), and what follows the terminator.
struct TextValue {
    std::string text;       // UTF-8 for the Unicode encodings, the bytes as they are for Latin-1
    std::string_view rest;  // after the terminator; empty when there was none
};
TextValue TakeValue(TextEncoding encoding, std::string_view bytes);

// Every value of the text, each cleaned (CleanFrameText), the empty ones left
// out, joined by "/" as ID3v2.3 joins several artists.
std::string JoinedValues(TextEncoding encoding, std::string_view bytes);

// A field without control characters: tabs and line breaks become spaces,
// other control characters go (in UTF-8 text also those of U+0080 to
// U+009F and a stray byte-order mark), blanks at both ends go, and the text
// is cut to kMaxFieldBytes without splitting a UTF-8 character.
std::string CleanFrameText(std::string_view text);
