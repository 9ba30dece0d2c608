#pragma once
// The one place where the program's 8-bit text becomes QString and back.
// Bytes are shown as UTF-8 when they are valid UTF-8, else as Windows-1257
// (the Baltic code page the users' own files and peers come with).

#include <QByteArray>
#include <QString>
#include <string>

QString ToQString(const QByteArray& bytes);
QString ToQString(const std::string& bytes);
// What the user typed, as the program's bytes (UTF-8, the Linux desktop's own).
std::string FromQString(const QString& text);
