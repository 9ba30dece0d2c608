#pragma once
// Text as the search compares it: letter case folded for every language
// (Unicode full case folding, as ICU defines it), then each character in its
// canonical decomposition with the combining marks (those that take no room
// of their own: nonspacing and enclosing) dropped. So "ŽEMĖ", "Žemė", "žemė"
// and "zeme" are one text, as are "Ąžuolas" and "azuolas", "Éire" and
// "eire", "Straße" and "strasse". Letters that are no letter plus a mark in
// Unicode stay as they are ("ł", "ø", "đ"). The bytes are read as
// code_page.h says: UTF-8, else Windows-1257.

#include <string>
#include <string_view>

// The folded text, as UTF-8.
std::string FoldForSearch(std::string_view bytes);
// The same into `out`, whose room is reused.
void FoldForSearchInto(std::string_view bytes, std::string& out);

// The first character of the folded text; 0 when that is empty.
char32_t FoldedFirstChar(std::string_view bytes);
