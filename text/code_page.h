#pragma once
// The program's 8-bit text: UTF-8 when the bytes are valid UTF-8, else
// Windows-1257, the Baltic code page of the users' own ID3v1 tags.

#include <string>
#include <string_view>

// The character a Windows-1257 byte stands for; the few bytes the code page
// leaves undefined keep their Latin-1 value, so every byte stays distinct.
char32_t Windows1257Char(unsigned char byte);

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view bytes);

// The text as UTF-8: valid UTF-8 as it is, anything else read as Windows-1257.
std::string AsUtf8(std::string_view bytes);

// Appends one character as UTF-8.
void AppendUtf8(std::string& out, char32_t c);
