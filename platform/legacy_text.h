#pragma once
// The program's 8-bit text as people see it: bytes that are valid UTF-8 are
// UTF-8; any other bytes are Windows-1257 (the Baltic code page the users'
// own files and peers come with). The window and the terminal show the same.

#include <QByteArray>
#include <QString>
#include <string>

QString LegacyTextToQString(const QByteArray& bytes);
// The same text as UTF-8 bytes (for a UTF-8 terminal).
std::string LegacyTextToUtf8(const std::string& bytes);
