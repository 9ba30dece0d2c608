#include "gui/text_codec.h"

#include "platform/legacy_text.h"

QString ToQString(const QByteArray& bytes) {
    return LegacyTextToQString(bytes);
}

QString ToQString(const std::string& bytes) {
    return ToQString(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string FromQString(const QString& text) {
    return text.toStdString();
}
