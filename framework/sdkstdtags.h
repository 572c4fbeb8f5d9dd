// What the kit's standard settings share: list choices over items that a
// rule computes, a standard setting whose list the driver declares, and
// reading the settings a rule depends on.
//
// Each standard setting is a class of its own, derived from the validated
// typed setting of its type, that overrides only what its rules need; a
// driver derives from it again to add its own rules.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "include/sdk.h"
#include "include/sdkchoic.h"
#include "include/sdktags.h"

// The items of a computed list, kept by the choice itself: they are built
// before the list refers to them.
template <class T>
struct SDKHeldItemsC {
  std::vector<T> held;
};

class SDKComputedListLongC : private SDKHeldItemsC<SDKLongC>, public SDKChoiceListLongC {
 public:
  // The default is the first item (0 when there is none).
  SDKComputedListLongC(std::vector<SDKLongC> items, const SDKNumberListsC* lists)
      : SDKComputedListLongC(items, items.empty() ? 0 : static_cast<long>(items.front()), lists) {}
  SDKComputedListLongC(std::vector<SDKLongC> items, long defaultValue, const SDKNumberListsC* lists)
      : SDKHeldItemsC<SDKLongC>{std::move(items)}, SDKChoiceListLongC(held, defaultValue, lists) {}
};

class SDKComputedListRatC : private SDKHeldItemsC<SDKRatC>, public SDKChoiceListRatC {
 public:
  SDKComputedListRatC(std::vector<SDKRatC> items, const SDKRatC& defaultValue, const SDKNumberListsC* lists)
      : SDKHeldItemsC<SDKRatC>{std::move(items)},
        SDKChoiceListRatC(held, defaultValue.numerator, defaultValue.denominator, lists) {}
};

// A standard whole-number setting whose choice the driver declares as a
// list of items (which outlive the setting) with a default.
template <class Standard>
class SDKListedTagC : public Standard {
 public:
  SDKListedTagC(SDKDriverBaseC& driver, std::span<const SDKLongC> items, long defaultValue)
      : Standard(driver), items_(items), default_(defaultValue) {}

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override {
    return std::make_unique<SDKChoiceListLongC>(items_, default_, this->GetValueLists());
  }

 private:
  std::span<const SDKLongC> items_;
  long default_;
};

// A whole-number setting that holds nothing of its own, a view of others:
// defaults and the save stack act on the settings it shows, in their order.
class SDKLongViewTagC : public SDKCheckedTagLongC {
 public:
  explicit SDKLongViewTagC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  void SetDefault() override;
  void SaveValue() override;
  void RestoreValue() override;
  void FlushValue() override;

 protected:
  virtual void ForEachShown(const std::function<void(SDKTagBaseC&)>& act) = 0;
};

// The setting, or -4502 for one the driver lacks.
SDKTagBaseC& SDKRequiredTag(SDKTagBaseC* tag);
// Value 0 through the setting's validated read, or `absent` for a setting
// the driver lacks.
long SDKValueOr(SDKTagBaseC* tag, long absent);
// Value 0 as the setting holds it: its value operation, without the
// forcing into the choice and without the scan side's rules. Rules that
// the scan side's rules read use it, so that they never read each other
// in a circle.
long SDKStoredValue(SDKTagBaseC& tag);
// The host's narrowing of the setting's choices; null when there is none
// (or the driver lacks the setting).
const SDKNumberListsC* SDKNarrowingOf(SDKTagBaseC* tag);
// Rationals of a choice narrowed again by another setting's lists: the
// choice as it is when there are none, or when it is a range too large to
// narrow.
std::unique_ptr<SDKChoiceBaseC> SDKNarrowRatChoice(std::unique_ptr<SDKChoiceBaseC> choice,
                                                   const SDKNumberListsC* lists);
// A text of the module as the user reads it, formatted with its numbers
// ("%d" each), in `buffer`, which the caller's next call overwrites. A
// translation that asks for other numbers than the text is not used.
const char* SDKFormatTranslated(SDKDriverBaseC& driver, std::string& buffer, const char* format,
                                std::initializer_list<int64_t> numbers);
