#pragma once
// Escaping for the web listener: every text a user gave is escaped for the
// place it goes to.

#include <string>
#include <string_view>

// For HTML text and quoted attribute values.
std::string EscapeHtml(std::string_view text);
// A JSON string literal with its quotes, safe inside a <script> element too
// ("<", ">", "&" and the line separators are written as \u escapes); bytes
// that are no UTF-8 become U+FFFD.
std::string JsonString(std::string_view text);
// Bytes that are no UTF-8 become U+FFFD.
std::string ValidUtf8(std::string_view text);
// "%41+b" -> "A b", as forms and query strings send it.
std::string UrlDecode(std::string_view text);
// The value of `key` in "a=1&b=2" (decoded), empty when missing.
std::string FormValue(std::string_view form, std::string_view key);
