// Concrete test tags that read and write through the validated access,
// each with the choice a test gives it: a list, a range or any value, built
// afresh for every question as the kit's tags build theirs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "include/sdkchoic.h"
#include "include/sdktags.h"
#include "test_tags.h"

namespace zeftest {

// Gives a test a real checked tag whose choice, caching flag and disabled value it sets from
// outside. CreateOwnChoice hands the tag itself to the stored function, and LongList, LongRange
// and the other factories below make such functions. Apart from AnyText, which passes on the tag,
// they give each new choice the tag's value lists, so a test steers the narrowing through the tag.
// Each call builds a new choice, while item tables are held by the function and reused.
template <class Checked>
class CheckedTag : public TestTag<Checked> {
 public:
  using MakeChoice = std::function<std::unique_ptr<SDKChoiceBaseC>(CheckedTag&)>;
  CheckedTag(SDKDriverBaseC& driver, TagTraits traits, MakeChoice makeChoice = nullptr)
      : TestTag<Checked>(driver, std::move(traits)), makeChoice_(std::move(makeChoice)) {}

  // Read on each call, so a test may flip the flag on a living tag.
  bool IsCacheable() override { return cacheable; }
  bool cacheable = false;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override {
    // An empty function tests false, so a tag built without one falls back to the choice of its
    // checked base; calling the empty function would throw.
    return makeChoice_ ? makeChoice_(*this) : Checked::CreateOwnChoice();
  }

 private:
  MakeChoice makeChoice_;
};

class CheckedLong : public CheckedTag<SDKCheckedTagLongC> {
 public:
  using CheckedTag::CheckedTag;
  void GetDisabledValue(SDKLongC& out) override { out = disabledValue; }
  long disabledValue = 0;
};

class CheckedRat : public CheckedTag<SDKCheckedTagRatC> {
 public:
  using CheckedTag::CheckedTag;
  void GetDisabledValue(SDKRatC& out) override { out = disabledValue; }
  SDKRatC disabledValue;
};

class CheckedText : public CheckedTag<SDKCheckedTagAsciiC> {
 public:
  using CheckedTag::CheckedTag;
  // The pointer is good until disabledValue is changed or the tag goes away.
  const char* GetDisabledValue() override { return disabledValue.c_str(); }
  std::string disabledValue = "off";
};

// Choices narrowed against the tag's own value lists. The item tables live
// as long as the tag that builds the choices.
inline CheckedLong::MakeChoice LongList(std::vector<long> items, long defaultValue) {
  // Copies of the returned function share this one table, so the items stay in place when the
  // function is copied or moved into the tag.
  auto table = std::make_shared<std::vector<SDKLongC>>(items.begin(), items.end());
  return [table, defaultValue](CheckedLong::CheckedTag& tag) {
    return std::make_unique<SDKChoiceListLongC>(*table, defaultValue, tag.GetValueLists());
  };
}

inline CheckedLong::MakeChoice LongRange(long minimum, long maximum, long step, long defaultValue) {
  // Captured by value, because the function runs long after the arguments are gone.
  return [=](CheckedLong::CheckedTag& tag) {
    return std::make_unique<SDKChoiceRangeC>(SDKRatC(minimum), SDKRatC(maximum), SDKRatC(step), SDKRatC(defaultValue),
                                             1, tag.GetValueLists());
  };
}

inline CheckedRat::MakeChoice RatRange(SDKRatC minimum, SDKRatC maximum, SDKRatC step, SDKRatC defaultValue) {
  return [=](CheckedRat::CheckedTag& tag) {
    return std::make_unique<SDKChoiceRangeC>(minimum, maximum, step, defaultValue, 1, tag.GetValueLists());
  };
}

inline CheckedRat::MakeChoice RatList(std::vector<SDKRatC> items, SDKRatC defaultValue) {
  auto table = std::make_shared<std::vector<SDKRatC>>(std::move(items));
  return [table, defaultValue](CheckedRat::CheckedTag& tag) {
    return std::make_unique<SDKChoiceListRatC>(*table, defaultValue.numerator, defaultValue.denominator,
                                               tag.GetValueLists());
  };
}

inline CheckedText::MakeChoice TextList(std::vector<std::string> texts, std::string defaultText) {
  auto table = std::make_shared<std::vector<SDKAsciiChoiceItemC>>();
  for (size_t i = 0; i < texts.size(); ++i) table->emplace_back(texts[i].c_str(), static_cast<long>(i), 0);
  // The default carries zeros whatever its place in the list, as items compare by text alone.
  auto item = std::make_shared<SDKAsciiChoiceItemC>(defaultText.c_str(), 0, 0);
  return [table, item](CheckedText::CheckedTag& tag) {
    return std::make_unique<SDKChoiceListAsciiC>(*table, *item, tag.GetValueLists());
  };
}

inline CheckedText::MakeChoice AnyText(std::string defaultText) {
  return [defaultText](CheckedText::CheckedTag& tag) {
    // The closure owns its copy of the text, so the pointer passed here stays good while the
    // function lives.
    return std::make_unique<SDKChoiceAnyAsciiC>(tag, defaultText.c_str(), 1);
  };
}

}  // namespace zeftest
