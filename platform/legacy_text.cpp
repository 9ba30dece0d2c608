#include "platform/legacy_text.h"

#include <QStringDecoder>

#include "text/code_page.h"

namespace {

QString FromWindows1257(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.append(QChar(char16_t(Windows1257Char(b))));  // the code page lies within the BMP
    }
    return text;
}

}  // namespace

QString LegacyTextToQString(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? FromWindows1257(bytes) : text;
}

std::string LegacyTextToUtf8(const std::string& bytes) {
    return LegacyTextToQString(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())))
        .toStdString();
}
