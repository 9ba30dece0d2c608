#pragma once
// Letter case folded for every language (Unicode full case folding, as ICU
// defines it), so that "ŽALVARINIS", "Žalvarinis" and "žalvarinis" are one
// text. The bytes are read as code_page.h says: UTF-8, else Windows-1257.

#include <string>
#include <string_view>

// The folded text, as UTF-8.
std::string FoldCase(std::string_view bytes);
// The same into `out`, whose room is reused.
void FoldCaseInto(std::string_view bytes, std::string& out);

// The first character of the text, folded on its own; 0 for an empty text.
char32_t FoldedFirstChar(std::string_view bytes);
