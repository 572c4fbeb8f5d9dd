/*
 * Checks that the language number given by kittest::UiLanguage follows the process's locale
 * variables. Before a test runs, the fixture saves the three variables and puts the row's values
 * in their place; afterwards it puts the saved state back, so one row cannot influence the next.
 * The single test body compares the answer with the row's number. The rows fix the order of
 * precedence, LC_ALL before LC_MESSAGES before LANG, and the fallback to 0x0409.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "kit/lk1_ops.h"

namespace {

struct LocaleCase {
  const char* name;
  const char* lcAll;
  const char* lcMessages;
  const char* lang;
  long language;
};

// The user's locale variables for one test, restored afterwards.
class UiLanguage : public ::testing::TestWithParam<LocaleCase> {
 protected:
  static constexpr const char* kVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      const char* value = std::getenv(kVariables[i]);
      // The text is copied at once, because the pointer from getenv may stop being valid when Set
      // changes the environment; nullopt keeps "was unset" apart from "was empty".
      saved_[i] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    Set(0, GetParam().lcAll);
    Set(1, GetParam().lcMessages);
    Set(2, GetParam().lang);
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) Set(i, saved_[i] ? saved_[i]->c_str() : nullptr);
  }
  static void Set(int i, const char* value) {
    if (value) {
      setenv(kVariables[i], value, 1);
    } else {
      // Unset and empty are separate inputs here: a null pointer removes the variable, while ""
      // leaves it present with no text.
      unsetenv(kVariables[i]);
    }
  }

 private:
  std::optional<std::string> saved_[3];
};

TEST_P(UiLanguage, ComesFromTheSessionLocale) { EXPECT_EQ(kittest::UiLanguage()(), GetParam().language); }

const LocaleCase kLocales[] = {
    {"NoLocale", nullptr, nullptr, nullptr, 0x0409},
    {"C", nullptr, nullptr, "C", 0x0409},
    {"Posix", nullptr, nullptr, "POSIX", 0x0409},
    {"German", nullptr, nullptr, "de_DE.UTF-8", 0x0407},
    {"AustrianGerman", nullptr, nullptr, "de_AT.UTF-8", 0x0C07},
    {"BritishEnglish", nullptr, nullptr, "en_GB", 0x0809},
    {"FrenchWithoutTerritory", nullptr, nullptr, "fr", 0x040C},
    {"FrenchWithModifier", nullptr, nullptr, "fr_FR.ISO-8859-15@euro", 0x040C},
    {"PortugalPortuguese", nullptr, nullptr, "pt_PT.UTF-8", 0x0816},
    {"BrazilianPortuguese", nullptr, nullptr, "pt_BR.UTF-8", 0x0416},
    {"UnknownLanguage", nullptr, nullptr, "xx_YY.UTF-8", 0x0409},
    {"MessagesBeforeLang", nullptr, "ja_JP.UTF-8", "de_DE.UTF-8", 0x0411},
    {"AllBeforeMessages", "it_IT.UTF-8", "ja_JP.UTF-8", "de_DE.UTF-8", 0x0410},
    {"EmptyVariablesAreSkipped", "", "", "nl_NL", 0x0413},
};

INSTANTIATE_TEST_SUITE_P(Locales, UiLanguage, ::testing::ValuesIn(kLocales),
                         [](const auto& locale) { return std::string(locale.param.name); });

}  // namespace
