#pragma once
// Texts a user reads, in the user's language. The program's own texts are the
// source (Lithuanian, with the English status words it always had); a
// translation comes from the translator the window installs, so the console
// front end, the tests and everything written to files or sent keep the
// source texts.

#include <initializer_list>
#include <string>

// `source` in the user's language: the installed translation for `context`,
// or `source` itself. The translation tools read these calls as translate().
std::string Translate(const char* context, const char* source);

// `pattern` with "%1" ... "%9" replaced by the arguments, in one pass: an
// argument is put in byte for byte (a file name in its own code page too),
// and a "%2" inside an argument stays as it is.
std::string FillArgs(const std::string& pattern, std::initializer_list<std::string> args);
