// The user-interface language as a Windows language id, taken from the
// locale of the user's session (LC_ALL, then LC_MESSAGES, then LANG, as the C
// library reads them). "de_DE.UTF-8" gives German (0x0407); a language that
// is not in the table, "C", "POSIX" or no locale at all gives US English
// (0x0409).
#include <cstdlib>
#include <string>

#include "lk1.h"

namespace {

constexpr long kUsEnglish = 0x0409;

struct Language {
  const char* locale;  // language, or language and territory
  long id;
};

// A language and territory pair is matched before the language alone.
constexpr Language kLanguages[] = {
    {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"de_AT", 0x0C07}, {"de_CH", 0x0807},
    {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C}, {"pt_PT", 0x0816}, {"zh_TW", 0x0404},
    {"en", 0x0409},    {"de", 0x0407},    {"fr", 0x040C},    {"it", 0x0410},    {"es", 0x0C0A},
    {"nl", 0x0413},    {"pt", 0x0416},    {"da", 0x0406},    {"sv", 0x041D},    {"nb", 0x0414},
    {"fi", 0x040B},    {"pl", 0x0415},    {"cs", 0x0405},    {"hu", 0x040E},    {"ru", 0x0419},
    {"tr", 0x041F},    {"el", 0x0408},    {"ja", 0x0411},    {"ko", 0x0412},    {"zh", 0x0804},
};

std::string SessionLocale() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return std::string();
}

}  // namespace

LK1_API long LkUiLanguage(void) {
  std::string locale = SessionLocale();
  locale = locale.substr(0, locale.find_first_of(".@"));  // "de_DE.UTF-8@euro" is "de_DE"
  const std::string language = locale.substr(0, locale.find('_'));
  for (const std::string& wanted : {locale, language}) {
    for (const Language& entry : kLanguages) {
      if (wanted == entry.locale) return entry.id;
    }
  }
  return kUsEnglish;
}
