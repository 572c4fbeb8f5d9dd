// Small concrete tags for the framework's tests: each has a number, a name,
// its value operations bound to the stored values, an optional list choice
// with a default, optional index tags, and a switch for being enabled.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "framework/sdkdrvr.h"
#include "include/sdk.h"
#include "include/sdkchoic.h"
#include "include/sdktags.h"
#include "support/raised_code.h"

namespace zeftest {

// A list of whole numbers with a default of one or more values.
class LongListChoice : public SDKChoiceBaseC {
 public:
  LongListChoice(std::vector<long> items, std::vector<long> defaults)
      : items_(std::move(items)), defaults_(std::move(defaults)) {}
  long GetCount() const override { return static_cast<long>(items_.size()); }
  uint32_t GetKind() const override { return SDK_CHOICE_LIST; }
  long GetLong(long i) const override {
    if (i == SDK_ITEM_FIRST || i == -1) return items_.front();
    if (i == SDK_ITEM_LAST || i == -2) return items_.back();
    return items_.at(static_cast<size_t>(i));
  }
  long GetDefaultLong(long k) const override { return defaults_.at(static_cast<size_t>(k)); }
  long GetDefaultCount() const override { return static_cast<long>(defaults_.size()); }

 private:
  std::vector<long> items_;
  std::vector<long> defaults_;
};

// What every test tag has besides its values.
struct TagTraits {
  uint16_t number = 0;
  std::string name;
  std::vector<const char*> indexTags;
};

template <class Base>
class TestTag : public Base {
 public:
  TestTag(SDKDriverBaseC& driver, TagTraits traits) : Base(driver), traits_(std::move(traits)) {}

  uint16_t GetNumber() override { return traits_.number; }
  const char* GetName() override { return traits_.name.c_str(); }
  std::span<const char* const> GetIndexTags() override { return traits_.indexTags; }
  bool IsEnabled() override { return enabled; }

  bool enabled = true;

 private:
  TagTraits traits_;
};

class LongTag : public TestTag<SDKTagLongC> {
 public:
  LongTag(SDKDriverBaseC& driver, TagTraits traits, std::vector<long> items = {}, std::vector<long> defaults = {0})
      : TestTag(driver, std::move(traits)), items_(std::move(items)), defaults_(std::move(defaults)) {}

  long GetValue(long i) override { return SDKTagLongC::GetLong(i); }
  void SetValue(long i, long v) override { SDKTagLongC::SetLong(i, v); }
  void GetDisabledValue(SDKLongC& out) override { out = disabledValue; }
  std::unique_ptr<SDKChoiceBaseC> CreateChoice() override {
    if (IsDisabledNow()) return CreateDisabledChoice();
    if (items_.empty()) return std::make_unique<SDKChoiceAnyLongC>(*this, defaults_.front(), 1);
    return std::make_unique<LongListChoice>(items_, defaults_);
  }

  long disabledValue = 0;

 private:
  std::vector<long> items_;
  std::vector<long> defaults_;
};

class RatTag : public TestTag<SDKTagRatC> {
 public:
  RatTag(SDKDriverBaseC& driver, TagTraits traits, SDKRatC defaultValue = SDKRatC())
      : TestTag(driver, std::move(traits)), default_(defaultValue) {}

  void GetRatValue(SDKRatC& out, long i) override { SDKTagRatC::GetRat(out, i); }
  void SetRatValue(long i, long n, long d) override { SDKTagRatC::SetRat(i, n, d); }
  void GetDisabledValue(SDKRatC& out) override { out = disabledValue; }
  std::unique_ptr<SDKChoiceBaseC> CreateChoice() override {
    if (IsDisabledNow()) return CreateDisabledChoice();
    return std::make_unique<SDKChoiceAnyRatC>(*this, default_, 1);
  }

  SDKRatC disabledValue;

 private:
  SDKRatC default_;
};

class TextTag : public TestTag<SDKTagAsciiC> {
 public:
  TextTag(SDKDriverBaseC& driver, TagTraits traits, std::string defaultText = "")
      : TestTag(driver, std::move(traits)), default_(std::move(defaultText)) {}

  const char* GetAsciiValue() override { return SDKTagAsciiC::GetAscii(); }
  void SetAsciiValue(const char* text) override { SDKTagAsciiC::SetAscii(text); }
  const char* GetDisabledValue() override { return disabledValue.c_str(); }
  std::unique_ptr<SDKChoiceBaseC> CreateChoice() override {
    if (IsDisabledNow()) return CreateDisabledChoice();
    return std::make_unique<SDKChoiceAnyAsciiC>(*this, default_.c_str(), 1);
  }

  std::string disabledValue = "off";

 private:
  std::string default_;
};

// The index tags every test driver has: "Window" (-1 back, 0 both, 1 front)
// and "SubWindow" (0 to 3).
struct WindowTags {
  explicit WindowTags(SDKDriverBaseC& driver)
      : window(driver, {SDK_TAG_WINDOW, "Window", {}}, {-1, 0, 1}, {1}),
        subWindow(driver, {0, "SubWindow", {}}, {0, 1, 2, 3}, {0}) {}
  LongTag window;
  LongTag subWindow;
};

// Opens and starts a driver as the host's open and start messages do, the
// device lock of the start released as the host entry point releases it.
inline void StartDriver(SDKDriverBaseC& driver) {
  driver.OnNewDriver();
  driver.OnStartDriver();
  driver.NumberAllTags();
  driver.ReleasePendingLock();
}


}  // namespace zeftest
