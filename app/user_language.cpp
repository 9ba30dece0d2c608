#include "app/user_language.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// "en_GB.UTF-8@euro" -> "en".
std::string LanguageOf(const std::string& locale) {
    return Lower(locale.substr(0, locale.find_first_of("_.@")));
}

std::optional<UserLanguage> Named(const std::string& language) {
    if (language == "lt" || language == "lithuanian") return UserLanguage::Lithuanian;
    if (language == "en" || language == "english") return UserLanguage::English;
    return std::nullopt;
}

std::string Variable(const EnvironmentLookup& lookup, const char* name) {
    const char* value = lookup(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

UserLanguage ChooseUserLanguage(const EnvironmentLookup& lookup) {
    const std::string setting = Lower(Variable(lookup, "SONDREL_LANGUAGE"));
    if (std::optional<UserLanguage> chosen = Named(setting)) return *chosen;

    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = Variable(lookup, name);
        if (!locale.empty()) break;
    }
    const std::string language = LanguageOf(locale);
    if (language.empty() || language == "c" || language == "posix") return UserLanguage::Lithuanian;

    const std::string preferred = Variable(lookup, "LANGUAGE");
    for (size_t start = 0; start <= preferred.size();) {
        const size_t end = std::min(preferred.find(':', start), preferred.size());
        const std::string entry = LanguageOf(preferred.substr(start, end - start));
        if (entry == "lt" || entry == "en") return *Named(entry);
        start = end + 1;
    }
    return language == "lt" ? UserLanguage::Lithuanian : UserLanguage::English;
}

UserLanguage ChooseUserLanguage() {
    return ChooseUserLanguage([](const char* name) { return std::getenv(name); });
}

UserTranslation::UserTranslation(UserLanguage language) {
    if (language == UserLanguage::Lithuanian) return;
    translator_ = std::make_unique<QTranslator>();
    // Built into the window by the build (translations/).
    loaded_ = translator_->load(QStringLiteral(":/i18n/sondrel_en.qm"));
    if (loaded_)
        QCoreApplication::installTranslator(translator_.get());
    else
        translator_.reset();
}

UserTranslation::~UserTranslation() {
    if (translator_) QCoreApplication::removeTranslator(translator_.get());
}
