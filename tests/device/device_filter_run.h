// Device filter tests: a run of device filters in the driver's filter group,
// between an input queue and the tail queue the host reads, with what came
// out read back as lines and bytes; gray pages whose every pixel is known.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "device/devfilter.h"
#include "device/krv400io.h"
#include "maker_libraries.h"
#include "pipeline/kit_pipe_test_support.h"
#include "support/temp_root.h"

namespace zeftest::devfilter {

using filtertest::Lines;
using filtertest::operator+;
using kitpipe::Bytes;
using kitpipe::Input;
using kitpipe::Output;

// The driver's group, whose error word the device filters share. Every test
// joins the threads (Run) before it ends.
class DeviceFilterRun {
 public:
  DeviceFilterRun() { group_.SetInputQueue(&input_); }
  ~DeviceFilterRun() { EXPECT_EQ(group_.WaitThread(), 0) << "every filter thread has ended"; }

  // Appends a filter made with the group and `args`.
  template <class Filter, class... Args>
  void Add(Args&&... args) {
    group_.AddFilter(std::make_unique<Filter>(group_, std::forward<Args>(args)...));
  }
  // One run: the threads started (which clears the error word), the input
  // put, the threads joined, and what reached the tail queue.
  Output Run(Input& input) {
    group_.StartThread();
    input.PutInto(input_);
    EXPECT_EQ(group_.WaitThread(), 0);
    return kitpipe::TakeOutput(*group_.TailQueue());
  }
  long Error() const { return group_.GetError(); }

 private:
  filtertest::OpenQueue input_;
  CFilterManager group_;
};

// A test in its own root with the maker's libraries that it installs, held
// as the driver holds them, and a run of device filters made with them.
class MakerFilterTest : public RootTest {
 protected:
  template <class Filter>
  void Load(bool kotrun, bool kobla) {
    if (kotrun) InstallMakerLibrary(maker::kKotrunFile);
    if (kobla) InstallMakerLibrary(maker::kKoblaFile);
    library_ = std::make_unique<ImageHelperLibC>(owner_);
    run_.Add<Filter>(library_.get());
  }

  KRV400IoC owner_;
  std::unique_ptr<ImageHelperLibC> library_;
  DeviceFilterRun run_;  // ends before the libraries
};

// The lines of an 8-bit gray window's attributes, as the scan sends them.
inline Lines GrayWindow(long width, long length, long dpi = 300) {
  return {"start 1",
          "tag 277=1",
          "tag 258=8",
          "tag 259=1",
          "tag 262=1",
          "tag 256=" + std::to_string(width),
          "tag 257=" + std::to_string(length),
          "rat 282=" + std::to_string(dpi) + "/1",
          "rat 283=" + std::to_string(dpi) + "/1"};
}

// Output lines with every run of "data n" lines folded into one "data" line
// with the pieces' byte counts: "data 8192,8192,3616".
inline Lines Folded(const Lines& lines) {
  Lines folded;
  bool inData = false;
  for (const std::string& line : lines) {
    if (line.rfind("data ", 0) == 0) {
      const std::string count = line.substr(5);
      if (inData) {
        folded.back() += "," + count;
      } else {
        folded.push_back("data " + count);
      }
      inData = true;
    } else {
      folded.push_back(line);
      inData = false;
    }
  }
  return folded;
}

// A gray page of one value with single pixels set.
struct PixelAt {
  long x;
  long y;
  uint8_t value;
};
inline Bytes FlatPage(long width, long length, uint8_t value, std::vector<PixelAt> pixels = {}) {
  Bytes page(static_cast<size_t>(width * length), value);
  for (const PixelAt& pixel : pixels) page[static_cast<size_t>(pixel.y * width + pixel.x)] = pixel.value;
  return page;
}

}  // namespace zeftest::devfilter
