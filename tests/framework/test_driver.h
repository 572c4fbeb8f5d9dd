// The driver bases of the framework's tests that start a driver: the
// settings that the start looks up are added at the start for every one the
// test does not declare itself, after the test's own settings, so that
// every lookup finds the test's first; and a driver with no scanner.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/sdkdrvr.h"
#include "test_tags.h"

namespace zeftest {

// What the start needs: a host number (looked up by number) or none (looked
// up by name), and the value type.
struct StartTagNeed {
  uint16_t number;
  const char* name;
  uint32_t type;
};

inline constexpr StartTagNeed kStartTagNeeds[] = {
    {277, "SamplesPerPixel", SDK_TYPE_LONG},  {258, "BitsPerSample", SDK_TYPE_LONG},
    {259, "Compression", SDK_TYPE_LONG},      {262, "PhotoMetric", SDK_TYPE_LONG},
    {282, "XResolution", SDK_TYPE_RATIONAL},  {283, "YResolution", SDK_TYPE_RATIONAL},
    {1294, "PageSize", SDK_TYPE_ASCII},       {286, "XPosition", SDK_TYPE_LONG},
    {287, "YPosition", SDK_TYPE_LONG},        {256, "ImageWidth", SDK_TYPE_LONG},
    {257, "ImageLength", SDK_TYPE_LONG},      {1282, "Brightness", SDK_TYPE_LONG},
    {1281, "Contrast", SDK_TYPE_LONG},        {0, "Window", SDK_TYPE_LONG},
    {0, "Mode", SDK_TYPE_LONG},               {0, "Units", SDK_TYPE_LONG},
    {0, "XPositionInch", SDK_TYPE_RATIONAL},  {0, "YPositionInch", SDK_TYPE_RATIONAL},
    {0, "ImageWidthInch", SDK_TYPE_RATIONAL}, {0, "ImageLengthInch", SDK_TYPE_RATIONAL},
    {0, "BrightnessAuto", SDK_TYPE_LONG},     {0, "BrightnessManual", SDK_TYPE_LONG},
    {0, "ContrastAuto", SDK_TYPE_LONG},       {0, "ContrastManual", SDK_TYPE_LONG},
};

// A driver whose start finds every setting it looks up: those the test
// does not declare are added at the start, after the test's own. A test
// may leave one out to see the start refuse.
class StartableDriver : public SDKDriverBaseC {
 public:
  void OnStartDriver() override {
    AddMissingStartTags();
    SDKDriverBaseC::OnStartDriver();
  }

  // The host numbers of the settings the start added, in registry order.
  std::vector<uint16_t> AddedStartTagNumbers() const {
    std::vector<uint16_t> numbers;
    for (const auto& tag : added_)
      if (tag->GetNumber() != 0) numbers.push_back(tag->GetNumber());
    return numbers;
  }

  // The setting of this name is not added.
  std::string leftOut;

 private:
  // A test's own setting of that name stands in when it carries the
  // number, or when the start looks the setting up by name.
  bool Declares(const StartTagNeed& need) const {
    SDKTagBaseC* own = FindTagByName(need.name);
    return own && (need.number == 0 || own->GetNumber() == need.number);
  }

  void AddMissingStartTags() {
    for (const StartTagNeed& need : kStartTagNeeds) {
      if (need.name == leftOut || Declares(need)) continue;
      const TagTraits traits{need.number, need.name, {}};
      if (need.type == SDK_TYPE_RATIONAL)
        added_.push_back(std::make_unique<RatTag>(*this, traits));
      else if (need.type == SDK_TYPE_ASCII)
        added_.push_back(std::make_unique<TextTag>(*this, traits));
      else
        added_.push_back(std::make_unique<LongTag>(*this, traits));
    }
  }

  std::vector<std::unique_ptr<SDKTagBaseC>> added_;
};

// A startable driver with no scanner behind it: its device opening has
// nothing to open.
class TestDriver : public StartableDriver {
 public:
  void OpenDevice() override {}
};

}  // namespace zeftest
