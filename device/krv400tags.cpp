// The choices that catalogue rows declare, and the settings whose rules
// are a few lines.
#include "device/krv400tags.h"

#include <string_view>
#include <vector>

#include "framework/sdkstdtags.h"
#include "framework/sdktext.h"

namespace {

// How the scanner's network link names the scanners it reaches.
constexpr std::string_view kOwnNetworkPrefix = "TOVAK Network - ";

constexpr const char* kWindowIndex[] = {"Window"};
constexpr const char* kAreaIndex[] = {"Window", "SubWindow"};
constexpr const char* kModeIndex[] = {"Mode"};

// Builds the choice of a numeric row. A List row takes the first count entries of items, so count
// must not exceed that array; a kind other than List and Range gives null.
std::unique_ptr<SDKChoiceBaseC> NumberChoice(SDKTagBaseC& tag, const KRV400ChoiceC& choice) {
  // A setting without value lists passes null on to the choice.
  const SDKNumberListsC* lists = tag.GetNumberValueLists() ? tag.GetNumberValueLists()->GetValueLists() : nullptr;
  switch (choice.kind) {
    case KRV400ChoiceKindC::List:
      return std::make_unique<SDKComputedListLongC>(
          std::vector<SDKLongC>(std::begin(choice.items), std::begin(choice.items) + choice.count),
          choice.defaultValue, lists);
    case KRV400ChoiceKindC::Range:
      return std::make_unique<SDKChoiceRangeC>(SDKRatC(choice.minimum), SDKRatC(choice.maximum), SDKRatC(choice.step),
                                               SDKRatC(choice.defaultValue), choice.defaultCount, lists);
    default:
      return nullptr;
  }
}

// The translated argument is the setting's own string. A one-text choice points into it, so the
// string must outlive the choice, and it is rewritten only when the text has changed. A OneText
// row needs a text, as a null one cannot be compared with a string.
std::unique_ptr<SDKChoiceBaseC> TextChoice(SDKTagBaseC& tag, const KRV400ChoiceC& choice, std::string& translated) {
  const char* text = choice.translated ? SDKTranslateText(choice.text) : choice.text;
  switch (choice.kind) {
    case KRV400ChoiceKindC::Any:
      return std::make_unique<SDKChoiceAnyAsciiC>(tag, text, 1);
    case KRV400ChoiceKindC::OneText:
      // The one-text choice does not copy its text.
      if (translated != text) translated = text;
      return std::make_unique<SDKChoiceOneAsciiC>(translated.c_str());
    default:
      return nullptr;
  }
}

}  // namespace

std::unique_ptr<SDKChoiceBaseC> KRV400RowChoice(SDKTagBaseC& tag, const KRV400TagRowC& row, std::string& translated) {
  if (row.type == KRV400TypeC::Text) return TextChoice(tag, row.choice, translated);
  return NumberChoice(tag, row.choice);
}

// The spans refer to static arrays and stay valid for the whole run; a row without an index gets
// an empty one.
std::span<const char* const> KRV400RowIndexTags(const KRV400TagRowC& row) {
  switch (row.index) {
    case KRV400IndexC::Window:
      return kWindowIndex;
    case KRV400IndexC::WindowSubWindow:
      return kAreaIndex;
    case KRV400IndexC::Mode:
      return kModeIndex;
    case KRV400IndexC::None:
      break;
  }
  return {};
}

// A row without a text reads as "", so the caller never gets null.
const char* KRV400TextTagC::GetDisabledValue() {
  const char* text = GetRow().choice.text;
  return text ? text : "";
}

bool KRV400Config1TagC::IsListedWithoutInquiry(const std::string& device) {
  // The cut stops at the end of a shorter name, which then does not match. Case is ignored: "tovak
  // network - A" is listed, while "TOVAK" is left to the base class.
  const std::string prefix = device.substr(0, kOwnNetworkPrefix.size());
  return SDKEqualsNoCase(prefix.c_str(), std::string(kOwnNetworkPrefix).c_str()) ||
         ConfigListTagBaseC::IsListedWithoutInquiry(device);
}
