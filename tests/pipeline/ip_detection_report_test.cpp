// The component's bar-code and patch-code results reach the pipeline as
// tag messages and a bar-code-data-ready message, through the bridge.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "com/com_base.h"
#include "framework/sdkdrvr.h"
#include "include/filtmini.h"
#include "include/ipmgr.h"
#include "include/sdkqueue.h"
#include "tests/platform/com/com_fixture.h"
#include "tests/platform/com/test_pictures.h"

namespace {

using zefwin::ComBase;

// What the bridge queued, one line per message: "L1730=31", "A1735=K4",
// "B" (bar-code data ready).
std::vector<std::string> Lines(SDKQueueC& queue) {
  std::vector<std::string> lines;
  // Each message taken from the queue belongs to this loop and is freed by the unique_ptr. Reading
  // goes on until the queue is empty, so a second Report in the same test sees only its own
  // messages.
  while (!queue.IsEmpty()) {
    std::unique_ptr<SDKMsgC> msg(queue.Get(0, nullptr, 0));
    if (msg->GetType() == SDK_MSG_TAG_LONG) {
      const auto& tag = static_cast<SDKMsgTagLongC&>(*msg);
      lines.push_back(std::string("L").append(std::to_string(tag.tag)).append("=").append(std::to_string(tag.value)));
    } else if (msg->GetType() == SDK_MSG_TAG_ASCII) {
      const auto& tag = static_cast<SDKMsgTagAsciiC&>(*msg);
      lines.push_back(std::string("A").append(std::to_string(tag.tag)).append("=").append(tag.GetText()));
    } else if (msg->GetType() == SDK_MSG_BARDATAREADY) {
      lines.push_back("B");
    } else {
      // An unexpected type is kept as "?" and its number, so a stray message makes a comparison
      // fail instead of going unnoticed.
      lines.push_back(std::string("?").append(std::to_string(msg->GetType())));
    }
  }
  return lines;
}

// Widens char by char, which is right for ASCII only. The length is passed on its own, so an empty
// text gives an empty BSTR and not a null one. The caller owns the result.
BSTR Wide(const std::string& text) {
  std::u16string wide(text.begin(), text.end());
  return SysAllocStringLen(wide.data(), UINT(wide.size()));
}

// The four numbers are left, top, right and bottom, in that order. The text is only pointed to, so
// it has to outlive the code; the tests use literals.
struct FakeCode {
  const char* text;
  long bits;
  long numbers[4];
};

// A result as a component could give it: a name (or none) and a text or a
// bar code as its value.
struct FakeResultSpec {
  std::optional<std::string> name;
  std::variant<std::string, FakeCode> value;
};

class FakeBarcode final : public ComBase<IBarcodeResult> {
 public:
  explicit FakeBarcode(FakeCode code) : code_(std::move(code)) {}
  // In these one-line getters the comma operator stores the value first and then yields S_OK as
  // the return value.
  HRESULT WINAPI GetText(BSTR* text) override { return *text = Wide(code_.text), S_OK; }
  HRESULT WINAPI GetTypeBits(LONG* bits) override { return *bits = code_.bits, S_OK; }
  HRESULT WINAPI GetLeft(LONG* v) override { return *v = code_.numbers[0], S_OK; }
  HRESULT WINAPI GetTop(LONG* v) override { return *v = code_.numbers[1], S_OK; }
  HRESULT WINAPI GetRight(LONG* v) override { return *v = code_.numbers[2], S_OK; }
  HRESULT WINAPI GetBottom(LONG* v) override { return *v = code_.numbers[3], S_OK; }

 protected:
  bool Answers(REFIID iid) const override { return iid == IID_IUnknown || iid == IID_IBarcodeResult; }

 private:
  FakeCode code_;
};

class FakeResult final : public ComBase<IDetectionResult> {
 public:
  explicit FakeResult(FakeResultSpec spec) : spec_(std::move(spec)) {}
  HRESULT WINAPI GetName(BSTR* name) override {
    // A spec without a name fails here and leaves *name unwritten, which is how a test makes a
    // nameless result.
    if (!spec_.name) return E_FAIL;
    *name = Wide(*spec_.name);
    return S_OK;
  }
  // A text goes out as VT_BSTR and a bar code as a new object under VT_UNKNOWN, so the reader has
  // to tell the two apart by vt. The caller owns what the VARIANT holds.
  HRESULT WINAPI GetValue(VARIANT* value) override {
    VariantInit(value);
    if (const auto* text = std::get_if<std::string>(&spec_.value)) {
      value->vt = VT_BSTR;
      value->bstrVal = Wide(*text);
    } else {
      value->vt = VT_UNKNOWN;
      value->punkVal = new FakeBarcode(std::get<FakeCode>(spec_.value));
    }
    return S_OK;
  }

 protected:
  // Only IUnknown is accepted here, since FakeResults::Item already hands the object out as a
  // typed IDetectionResult pointer.
  bool Answers(REFIID iid) const override { return iid == IID_IUnknown; }

 private:
  FakeResultSpec spec_;
};

class FakeResults final : public ComBase<IDetectionResults> {
 public:
  explicit FakeResults(std::vector<FakeResultSpec> specs) : specs_(std::move(specs)) {}
  // Positions count from 1: position 1 reads specs_[0]. Position 0 wraps to a huge index, and at()
  // throws for it as it does for one past the count. Each call makes a fresh object.
  HRESULT WINAPI Item(LONG position, IDetectionResult** result) override {
    *result = new FakeResult(specs_.at(size_t(position - 1)));
    return S_OK;
  }
  HRESULT WINAPI Count(LONG* count) override { return *count = long(specs_.size()), S_OK; }

 protected:
  bool Answers(REFIID iid) const override { return iid == IID_IUnknown || iid == IID_IDetectionResults; }

 private:
  std::vector<FakeResultSpec> specs_;
};

class FakeImage final : public ComBase<IPipeImage> {
 public:
  explicit FakeImage(std::vector<FakeResultSpec> specs) : specs_(std::move(specs)) {}
  // There is no module record behind this image, so ReportDetections has to work from the
  // detection results alone.
  HRESULT WINAPI GetModuleRecord(void**) override { return E_NOTIMPL; }
  // The results get their own copy of the specs and so do not depend on the image staying alive.
  HRESULT WINAPI GetDetectionResults(IDetectionResults** results) override {
    *results = new FakeResults(specs_);
    return S_OK;
  }

 protected:
  bool Answers(REFIID iid) const override { return iid == IID_IUnknown || iid == IID_IPipeImage; }

 private:
  std::vector<FakeResultSpec> specs_;
};

class DetectionReportTest : public zeftest::ComTest {
 protected:
  // The base class comes up first and the bridge after it; TearDown goes the other way round.
  // Output 0 of the bridge is connected to target_, so what the bridge sends lands in queue_.
  void SetUp() override {
    ComTest::SetUp();
    ASSERT_EQ(LkOpenModule(SDKMiniFilterFunc, nullptr, &bridge_, 1), 0);
    ASSERT_EQ(LkConnectModule(&bridge_, 0, &target_), 0);
  }
  void TearDown() override {
    SDKCloseMiniFilter(bridge_);
    ComTest::TearDown();
  }
  // The image lives for the length of the call, and the queue is drained afterwards, so the
  // returned lines belong to these specs alone.
  std::vector<std::string> Report(std::vector<FakeResultSpec> specs) {
    CIPRef<IPipeImage> image(new FakeImage(std::move(specs)));
    manager_.ReportDetections(*image.get(), bridge_);
    return Lines(queue_);
  }

  // Declaration order matters: manager_ is built from driver_ and target_ from the address of
  // queue_, so each of those two has to be constructed first and destroyed last.
  SDKDriverBaseC driver_;
  CIPManager manager_{driver_};
  SDKQueueC queue_;
  SDKMiniTargetC target_{0, &queue_};
  LkModuleRecord bridge_{};
};

using Lines_ = std::vector<std::string>;

TEST_F(DetectionReportTest, PatchCodesSendZerosTheirTypeAndName) {
  // The comparison is exact, so the order counts too: 1734 comes before 1733 here, while a bar
  // code sends 1733 first.
  const Lines_ zeros = {"L1731=0", "L1732=0", "L1734=0", "L1733=0"};
  const struct {
    const char* name;
    const char* text;
    Lines_ after;
  } cases[] = {
      {"Patchcode", "2", {"L1730=9", "A1735=PATCH2", "B"}},
      {"PATCHCODE", "3x", {"L1730=10", "A1735=PATCH3", "B"}},
      {"patchcode", "T", {"L1730=11", "A1735=PATCHT", "B"}},
      {"Patchcode", "4", {}},
  };
  // The name matches in any case, and "3x" still gives PATCH3. The text "4" stands for no known
  // patch: its zeros go out, but no type, no text and no data-ready message follow.
  for (const auto& c : cases) {
    Lines_ expected = zeros;
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(Report({{c.name, std::string(c.text)}}), expected) << c.name << " " << c.text;
  }
}

// Only one type is sent even when several bits are set: 0x20000820 holds the bits of types 1, 31
// and 32, and 1 wins as the first row. A bit without a row, 0x40000000, leaves out the 1730 line,
// but the text, the numbers and "B" still go out.
TEST_F(DetectionReportTest, BarCodesSendTypeTextNumbersAndDataReady) {
  const struct {
    const char* what;
    FakeCode code;
    Lines_ expected;
  } cases[] = {
      {"first row of the bits",
       {"K4", 0x20000820, {1, 2, 3, 4}},
       {"L1730=1", "A1735=K4", "L1731=1", "L1732=2", "L1733=3", "L1734=4", "B"}},
      {"no row",
       {"", 0x40000000, {5, 6, 7, 8}},
       {"A1735=", "L1731=5", "L1732=6", "L1733=7", "L1734=8", "B"}},
      {"last row", {"Z", 0x20000000, {0, 0, 0, 0}}, {"L1730=32", "A1735=Z", "L1731=0", "L1732=0", "L1733=0", "L1734=0", "B"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Report({{"Barcode", c.code}}), c.expected) << c.what;
}

// Empty means that not even a data-ready message was queued.
TEST_F(DetectionReportTest, ResultsThatAreNoCodeSendNothing) {
  EXPECT_TRUE(Report({{"barcode", FakeCode{"K", 1, {}}}}).empty());      // bar-code names are exact
  EXPECT_TRUE(Report({{std::nullopt, FakeCode{"K", 1, {}}}}).empty());   // no name
  EXPECT_TRUE(Report({{"Barcode", std::string("K")}}).empty());          // no object as value
  // The text "2" would be PATCH2 under the patch-code name, so it is the name that keeps it out.
  EXPECT_TRUE(Report({{"Other", std::string("2")}}).empty());
}

TEST_F(DetectionReportTest, EachResultIsSentInItsOrder) {
  const Lines_ lines = Report({{"Patchcode", std::string("T")}, {"Barcode", FakeCode{"AB", 0x100, {9, 9, 9, 9}}}});
  // Each result gives seven lines. The patch code fills 0 to 6 (four zeros, type, text, "B") and
  // the bar code 7 to 13, so its type is at 7 and its text at 8.
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[5], "A1735=PATCHT");
  EXPECT_EQ(lines[7], "L1730=2");
  EXPECT_EQ(lines[8], "A1735=AB");
  EXPECT_EQ(lines.back(), "B");
}

TEST_F(DetectionReportTest, DrawnCodesFoundByTheComponentReachTheQueue) {
  zeftest::Picture page(400, 60);
  page.TestCode("Z9", 30, 2);
  void* image = zeftest::KitImageOf(page, true);
  // The settings and the version have to be stored before CreateDetectionChain, which builds its
  // filters from them. 2048 is 0x800, the bit of type 31 expected below.
  manager_.SetBarcodeSettings("types=2048");
  manager_.SetBarcodeVersion(2);
  CIPRef<IImageFilterChain> chain = manager_.CreateDetectionChain();
  CIPRef<IImageSource> source = IPCreate<IImageSource>(CLSID_ImageSource, IID_IImageSource);
  ASSERT_EQ(source->Attach(image), S_OK);
  // The test gives up its handle as soon as the source is attached; the processing below has to
  // work from what the source holds.
  LkReleaseImage(image);
  CIPRef<IPipeImage> in = IPQuery<IPipeImage>(source.get(), IID_IPipeImage);
  CIPRef<IPipeImage> out;
  ASSERT_EQ(chain->Process(in.get(), out.put()), S_OK);
  manager_.ReportDetections(*out.get(), bridge_);
  const Lines_ lines = Lines(queue_);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "L1730=31");
  EXPECT_EQ(lines[1], "A1735=Z9");
  EXPECT_EQ(lines[2], "L1731=30");
  EXPECT_EQ(lines[3], "L1732=30");
  EXPECT_EQ(lines[6], "B");
}

}  // namespace
