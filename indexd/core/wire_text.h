#pragma once
// Small text helpers for the wire formats: fields that keep their empty
// places, the "NULL" placeholder, ASCII case folding, decimal numbers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Splits at every separator; adjacent separators give empty fields.
std::vector<std::string> SplitKeepingEmpty(std::string_view text, char separator);
std::string Join(const std::vector<std::string>& parts, size_t from, size_t to, std::string_view separator);

// Letter case folded for a..z only, as the client's comparisons do.
char FoldAscii(char c);
std::string FoldAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

// The client writes "NULL" (in any case) for an empty value.
std::string FromPlaceholder(std::string_view value);
std::string ToPlaceholder(std::string_view value);

// Decimal digits only, no sign, fitting 64 bits.
std::optional<uint64_t> ParseDecimal(std::string_view text);

// A value put into a "|" or ":" separated line must not carry the
// separators or line ends; they become spaces.
std::string WithoutSeparators(std::string_view value, std::string_view separators);
// True when the text has any of the bytes.
bool ContainsAny(std::string_view text, std::string_view bytes);
bool HasControlBytes(std::string_view text);
