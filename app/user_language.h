#pragma once
// Which language the window speaks, and its translation installed.
//
// SONDREL_LANGUAGE ("en" or "lt"; empty or "auto": as the locale) decides
// first. Otherwise the locale of messages does, as POSIX orders it (LC_ALL,
// then LC_MESSAGES, then LANG): unset, "C", "C.UTF-8" or "POSIX" keep the
// program's own texts, as does Lithuanian; English, and any other language
// (whose user reads English sooner than Lithuanian), gives English. GNU's
// LANGUAGE list, when the locale is not C, may put Lithuanian or English first.

#include <QCoreApplication>
#include <QTranslator>
#include <functional>
#include <memory>

enum class UserLanguage { Lithuanian, English };

using EnvironmentLookup = std::function<const char*(const char* name)>;

UserLanguage ChooseUserLanguage(const EnvironmentLookup& lookup);
UserLanguage ChooseUserLanguage();  // from this process's environment

// The translation of `language` installed in the application for the life of
// this object (none for Lithuanian: the source texts are Lithuanian).
class UserTranslation {
public:
    explicit UserTranslation(UserLanguage language);
    ~UserTranslation();
    UserTranslation(const UserTranslation&) = delete;
    UserTranslation& operator=(const UserTranslation&) = delete;

    // False when the language needs a translation that could not be loaded
    // (a build without the window's resources): the source texts show.
    bool loaded() const { return loaded_; }

private:
    std::unique_ptr<QTranslator> translator_;
    bool loaded_ = true;
};
