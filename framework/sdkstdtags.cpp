// The standard settings' shared services and the start's lookup of the
// settings their rules may depend on.
#include "framework/sdkstdtags.h"

#include <optional>
#include <iterator>
#include <string_view>

#include "framework/sdkdrvr.h"
#include "framework/sdktext.h"

namespace {

// A row with a name is looked up by that name and its number is ignored; a row with a null name is
// looked up by number.
struct OptionalLookupC {
  SDKOptionalTag slot;
  uint16_t number;
  const char* name;
};
// The rows may stand in any order, since each one names the slot it fills.
constexpr OptionalLookupC kOptionalLookups[] = {
    {SDKOptionalTag::SubWindow, 0, "SubWindow"},
    {SDKOptionalTag::WindowCountFront, 0, "WindowCountFront"},
    {SDKOptionalTag::WindowCountBack, 0, "WindowCountBack"},
    {SDKOptionalTag::SubWindowCount, 0, "SubWindowCount"},
    {SDKOptionalTag::SnapCoords, 0, "SnapCoords"},
    {SDKOptionalTag::PreviewSpeed, 0, "PreviewSpeed"},
    {SDKOptionalTag::CustomPageSizeWidthInch, 0, "CustomPageSizeWidthInch"},
    {SDKOptionalTag::CustomPageSizeLengthInch, 0, "CustomPageSizeLengthInch"},
    {SDKOptionalTag::BarcodeEnabled, 0, "BarcodeEnabled"},
    {SDKOptionalTag::PatchcodeEnabled, 0, "PatchcodeEnabled"},
    {SDKOptionalTag::BlackBorderRemoval, 0, "BlackBorderRemoval"},
    {SDKOptionalTag::Deskew, 0, "Deskew"},
    {SDKOptionalTag::ScanType, 1300, nullptr},
    {SDKOptionalTag::ScanOrientation, 275, nullptr},
    {SDKOptionalTag::DataOrientation, 276, nullptr},
    {SDKOptionalTag::FilterEnabled, 5409, nullptr},
    {SDKOptionalTag::PaletteKind, 4159, nullptr},
    {SDKOptionalTag::PaletteSource, 5412, nullptr},
    {SDKOptionalTag::ModeMask, 5371, nullptr},
    {SDKOptionalTag::UseOldAffects, 5374, nullptr},
};
// Stops the build when a slot is added without a row. It compares counts only, so each slot must
// still be listed exactly once.
static_assert(std::size(kOptionalLookups) == static_cast<size_t>(SDKOptionalTag::Count));

// How many numbers a text to format asks for: "%d" each ("%%" is a percent
// sign); none for a text with any other conversion.
std::optional<size_t> NumbersOf(std::string_view text) {
  size_t numbers = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    // A percent sign at the very end, or before anything but "d" or "%", makes the whole text
    // unusable for comparison.
    if (i + 1 == text.size() || (text[i + 1] != 'd' && text[i + 1] != '%')) return std::nullopt;
    // Stepping over the second character keeps "%%d" from counting as a number: it is a percent
    // sign followed by a plain "d". "%d of %d, 50%%" counts 2.
    if (text[++i] == 'd') ++numbers;
  }
  return numbers;
}

}  // namespace

// Fills the slots by enum value, so later rules reach a setting without searching again. Running
// it again overwrites every slot that has a row.
void SDKDriverBaseC::LookUpOptionalTags() {
  for (const OptionalLookupC& lookup : kOptionalLookups)
    optionalTags_[static_cast<size_t>(lookup.slot)] = lookup.name ? FindTagByName(lookup.name) : FindTag(lookup.number);
}

// This and the three operations below only forward; the derived class decides in ForEachShown
// which settings are reached. It should visit the same settings for a save and for the restore or
// flush that follows, or their save stacks get out of step.
void SDKLongViewTagC::SetDefault() {
  ForEachShown([](SDKTagBaseC& tag) { tag.SetDefault(); });
}

void SDKLongViewTagC::SaveValue() {
  ForEachShown([](SDKTagBaseC& tag) { tag.SaveValue(); });
}

void SDKLongViewTagC::RestoreValue() {
  ForEachShown([](SDKTagBaseC& tag) { tag.RestoreValue(); });
}

void SDKLongViewTagC::FlushValue() {
  ForEachShown([](SDKTagBaseC& tag) { tag.FlushValue(); });
}

SDKTagBaseC& SDKRequiredTag(SDKTagBaseC* tag) {
  if (!tag) SDKThrow(SDK_ERR_NO_SUCH_TAG);
  return *tag;
}

long SDKValueOr(SDKTagBaseC* tag, long absent) { return tag ? tag->GetLong(0) : absent; }

long SDKStoredValue(SDKTagBaseC& tag) { return tag.GetValue(0); }

// A missing setting, one without number lists and one whose lists are empty all come back as null,
// so callers need a single test. The lists still belong to the setting.
const SDKNumberListsC* SDKNarrowingOf(SDKTagBaseC* tag) {
  SDKValueListsC<SDKRatC>* lists = tag ? tag->GetNumberValueLists() : nullptr;
  const SDKNumberListsC* narrowing = lists ? lists->GetValueLists() : nullptr;
  return narrowing && !narrowing->IsEmpty() ? narrowing : nullptr;
}

std::unique_ptr<SDKChoiceBaseC> SDKNarrowRatChoice(std::unique_ptr<SDKChoiceBaseC> choice,
                                                   const SDKNumberListsC* lists) {
  // A choice of kind "any" has no items to go through, so it is returned as it is.
  if (!lists || choice->GetKind() == SDK_CHOICE_ANY) return choice;
  const long count = choice->GetCount();
  // The limit applies to ranges only, as each step becomes an item in memory. A count equal to the
  // limit is still expanded.
  if (choice->IsRange() && count > SDK_MAX_NARROWED_RANGE) return choice;
  std::vector<SDKRatC> items;
  items.reserve(static_cast<size_t>(count));
  for (long k = 0; k < count; ++k) items.push_back(choice->GetRat(k));
  // The new list takes over the copied items and the old default, so nothing in it depends on the
  // old choice, which ends with this call.
  return std::make_unique<SDKComputedListRatC>(std::move(items), choice->GetDefaultRat(0), lists);
}

// The text is copied first and stands whenever no usable translation is found.
const char* SDKFormatTranslated(SDKDriverBaseC& driver, std::string& buffer, const char* format,
                                std::initializer_list<int64_t> numbers) {
  std::string shown = format;
  {
    const SDKResourceGuardC resources(&driver);
    const char* translated = SDKTranslateText(format);
    // A translation comes from a file: it is used only when it asks for as
    // many numbers as the text.
    const std::optional<size_t> asked = NumbersOf(format);
    // The test of asked itself matters: two texts that both hold an unsupported conversion would
    // otherwise compare equal, as both counts are empty. The translation is copied while the
    // resource guard is still in force.
    if (translated && asked && NumbersOf(translated) == asked) shown = translated;
  }
  buffer.clear();
  // The numbers are put in by hand rather than through printf, so a wrong count cannot read past
  // the arguments. "%d x %d" with 8 and 11 gives "8 x 11"; with 8 alone the second "%d" becomes
  // nothing, and surplus numbers are ignored.
  const int64_t* next = numbers.begin();
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == '%' && i + 1 < shown.size() && shown[i + 1] == 'd') {
      if (next != numbers.end()) buffer += std::to_string(*next++);
      ++i;
    } else if (shown[i] == '%' && i + 1 < shown.size() && shown[i + 1] == '%') {
      buffer += '%';
      ++i;
    } else {
      // Everything else is copied unchanged, including a percent sign that starts neither "%d" nor
      // "%%".
      buffer += shown[i];
    }
  }
  return buffer.c_str();
}
