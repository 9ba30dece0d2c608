#pragma once
// Texts in the order people read their alphabet, as a Lithuanian reader
// does (ICU's collation for Lithuanian): "Š" after all of "S", "Ž" after
// all of "Z", "Č" after "C", "Ą" beside "A"; letter case is ignored, marks
// count only between texts otherwise alike ("Žeme" before "Žemė"). The key
// of a text orders as the texts do when keys are compared byte by byte, and
// two texts have the same key exactly when they are alike in that order.
// The bytes are read as code_page.h says: UTF-8, else Windows-1257.

#include <string>
#include <string_view>

// The key; never empty and never holding a zero byte.
std::string AlphabeticalKey(std::string_view bytes);
// The same into `out`, whose room is reused.
void AlphabeticalKeyInto(std::string_view bytes, std::string& out);

// The text as a title, as UTF-8: a capital beginning each word, small
// letters elsewhere (each character as Unicode's simple case mapping has
// it), into `out`. Texts that differ only in letter case or in code page
// are mostly one another as titles, with the same key.
void AsTitleInto(std::string_view bytes, std::string& out);
