// The window's language from its setting and the locale.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/user_language.h"

namespace {

struct LanguageCase {
    std::map<std::string, std::string> environment;
    UserLanguage expected;
};

UserLanguage ChosenFor(const std::map<std::string, std::string>& environment) {
    return ChooseUserLanguage([&environment](const char* name) -> const char* {
        const auto it = environment.find(name);
        return it == environment.end() ? nullptr : it->second.c_str();
    });
}

TEST(UserLanguage, TheLocaleAndTheSettingChoose) {
    using L = UserLanguage;
    const LanguageCase cases[] = {
        {{}, L::Lithuanian},
        {{{"LANG", "C"}}, L::Lithuanian},
        {{{"LANG", "C.UTF-8"}}, L::Lithuanian},
        {{{"LANG", "POSIX"}}, L::Lithuanian},
        {{{"LANG", ""}}, L::Lithuanian},
        {{{"LANG", "lt_LT.UTF-8"}}, L::Lithuanian},
        {{{"LANG", "en_US.UTF-8"}}, L::English},
        {{{"LANG", "en_GB"}}, L::English},
        {{{"LANG", "en"}}, L::English},
        // Another language reads English sooner than Lithuanian.
        {{{"LANG", "de_DE.UTF-8"}}, L::English},
        // POSIX order: LC_ALL over LC_MESSAGES over LANG.
        {{{"LANG", "lt_LT.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}}, L::English},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "lt_LT.UTF-8"}}, L::Lithuanian},
        {{{"LC_MESSAGES", "lt_LT.UTF-8"}, {"LC_ALL", "en_US.UTF-8"}}, L::English},
        {{{"LANG", "en_US.UTF-8"}, {"LC_ALL", "C"}}, L::Lithuanian},
        {{{"LANG", "en_US.UTF-8"}, {"LC_ALL", ""}}, L::English},
        // GNU's list of preferred languages, unless the locale is C.
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "de:lt:en"}}, L::Lithuanian},
        {{{"LANG", "lt_LT.UTF-8"}, {"LANGUAGE", "en_GB:lt"}}, L::English},
        {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "en"}}, L::Lithuanian},
        // The setting decides over the locale; anything else leaves it to the locale.
        {{{"LANG", "lt_LT.UTF-8"}, {"SONDREL_LANGUAGE", "en"}}, L::English},
        {{{"LANG", "en_US.UTF-8"}, {"SONDREL_LANGUAGE", "lt"}}, L::Lithuanian},
        {{{"LANG", "C"}, {"SONDREL_LANGUAGE", "EN"}}, L::English},
        {{{"LANG", "en_US.UTF-8"}, {"SONDREL_LANGUAGE", "auto"}}, L::English},
        {{{"LANG", "C"}, {"SONDREL_LANGUAGE", "klingon"}}, L::Lithuanian},
    };
    for (const LanguageCase& c : cases) {
        std::string shown;
        for (const auto& [name, value] : c.environment) shown += name + "=" + value + " ";
        EXPECT_EQ(ChosenFor(c.environment), c.expected) << shown;
    }
}

TEST(UserLanguage, LithuanianNeedsNoTranslation) {
    UserTranslation translation(UserLanguage::Lithuanian);
    EXPECT_TRUE(translation.loaded());
    EXPECT_EQ(QCoreApplication::translate("TMainForm", "Atsisiusti"), "Atsisiusti");
}

}  // namespace
