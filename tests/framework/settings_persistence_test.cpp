// Settings saved to and restored from the settings file: every persistent
// setting, hidden ones included, comes back in a fresh driver from the
// section named after the module and the scanner; a save replaces the
// section; a hand-edited file with a bad value restores the rest; the
// host's callbacks and messages; and what the file cannot hold is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/sdkridevar.h"
#include "framework/sdkseltags.h"
#include "settings_driver.h"
#include "support/temp_root.h"
#include "win32/profile.h"

namespace {

using zeftest::RaisedCode;

using Lines = std::map<std::string, std::string>;

// Every SavingDriver is built from this one table, so a saving and a restoring driver begin with
// the same values. Whatever differs between them comes from Change and the calls made in the test.
const std::vector<SDKDefPair> kTable = {
    {1000, 1}, {1100, 1}, {1105, 0x80}, {1200, 1}, {1205, 0x80},
    {5000, 0}, {5001, 100}, {5002, 600}, {5003, 50}, {5004, 300},
    {6000, 0}, {6001, 100}, {6002, 600}, {6003, 50}, {6004, 300},
    {7000, 0}, {7001, 100}, {7002, 600}, {7003, 50}, {7004, 300},
    {9000, 0}, {9001, 100}, {9002, 600}, {9003, 50}, {9004, 300},
    SDKDefText(3000, "A4 - 210 x 297 mm,21.0cm,29.7cm"), SDKDefText(3001, "A4 - 210 x 297 mm,21.0cm,29.7cm"),
    SDKDefText(3002, "Custom,8.5in,11in"),
    SDKDefText(3102, "8.5"), SDKDefText(3106, "14"),
};

class SavingDriver : public zeftest::SettingsDriver {
 public:
  SavingDriver() : SettingsDriver(kTable) {}
  // The scanner's name is the second half of the default section name. A fresh driver has to be
  // given the same name before it restores, or it looks in another section.
  SDKTagScannerIdC scannerId{*this};
};

// The lines of every persistent setting as a host's writer receives them.
struct CapturedC {
  // Kept as a map, so two captures compare equal whatever the order in which the settings were
  // walked.
  Lines lines;
  // One entry for each callback call, the refused one included, because it is added before the
  // failure check.
  std::vector<std::string> contexts;
  // Zero lets every call succeed. Otherwise Writer answers with this code once it holds three
  // lines, and Reader answers with it on its first call.
  long failWith = 0;

  // userData is the address of a CapturedC passed through the driver as a char pointer, and the
  // casts turn it back. The object behind it must not be const, since the call adds to it.
  static long Writer(void* context, const char* key, const char* value, const char* userData) {
    CapturedC& c = *reinterpret_cast<CapturedC*>(const_cast<char*>(userData));
    c.contexts.emplace_back(static_cast<const char*>(context));
    // Checked before the line is stored: three different keys go in, the fourth call returns the
    // code, and the map still holds three.
    if (c.failWith != 0 && c.lines.size() == 3) return c.failWith;
    // A null value is stored as empty text, so the two look the same in a capture.
    c.lines[key] = value ? value : "";
    return 0;
  }

  // Answers as a profile lookup does: the stored value or else the default, cut to fit the buffer,
  // with the length of what was copied as the result.
  static long Reader(void* context, const char* key, const char* defaultText, char* out, long size,
                     const char* userData) {
    CapturedC& c = *reinterpret_cast<CapturedC*>(const_cast<char*>(userData));
    c.contexts.emplace_back(static_cast<const char*>(context));
    if (c.failWith != 0) return c.failWith;
    const auto found = c.lines.find(key);
    const std::string value = found == c.lines.end() ? defaultText : found->second;
    // strncpy writes no terminator when the value fills the space, so the line after it sets one.
    // With size 4, "front" becomes "fro" and the result is 3. The size must be at least 1.
    strncpy(out, value.c_str(), static_cast<size_t>(size) - 1);
    out[size - 1] = '\0';
    return static_cast<long>(strlen(out));
  }
};

// A snapshot of a driver's persistent settings taken through the callback, without touching the
// file. Two drivers whose snapshots are equal hold the same saved state.
Lines SavedLines(SDKDriverBaseC& driver) {
  CapturedC captured;
  driver.SaveTagsEx(&CapturedC::Writer, reinterpret_cast<const char*>(&captured));
  return captured.lines;
}

// The section's entries in the user's settings file, in their order.
std::vector<std::string> EntriesOf(const std::string& section) {
  std::vector<char> buffer(1 << 16);
  // The section comes back as "key=value" strings one after another, each with its own terminator,
  // and an empty string after the last.
  const DWORD n = GetPrivateProfileSectionA(section.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                            GetUserRidevarPath().c_str());
  std::vector<std::string> entries;
  // Each step passes the text and its terminator, so "A=1" moves p on by 4. A missing section
  // gives n = 0 and an empty list.
  for (const char* p = buffer.data(); p < buffer.data() + n && *p; p += strlen(p) + 1) entries.emplace_back(p);
  return entries;
}

// Sets one key and leaves the rest of the section as it is, which is how the tests imitate an edit
// by hand or a leftover line.
void WriteEntry(const std::string& section, const char* key, const char* value) {
  WritePrivateProfileStringA(section.c_str(), key, value, GetUserRidevarPath().c_str());
}

class SettingsPersistenceTest : public zeftest::RootTest {
 protected:
  // A started driver whose settings are far from their defaults, the hidden
  // ones too.
  void Change(SavingDriver& d) {
    d.scannerId.SetAscii("TOVAK KR-4400");
    d.units.SetLong(0, SDK_UNIT_CENTIMETRES);
    d.mode.SetLong(0, 0x108);
    d.xResolution.SetRat(0, 200, 1);
    d.yResolution.SetRat(0, 400, 1);
    d.dataOrientation.SetLong(0, 2);
    d.pageSize.SetAscii("A4 - 210 x 297 mm");
    d.previewSpeed.SetLong(0, 0);
    // The position has a value of its own for each sub-window setting, so the order matters here:
    // 2 is stored while the sub-window is 1, then 1 while it is 0. The first is saved as
    // XPositionInch(0)(1), and the driver is left showing the second.
    d.subWindow.SetLong(0, 1);
    d.xPositionInch.SetRat(0, 2, 1);
    d.subWindow.SetLong(0, 0);
    d.xPositionInch.SetRat(0, 1, 1);
    d.imageLengthInch.SetRat(0, 5, 2);
    d.customWidth.SetRatRaw(0, 7, 1);
    // Automatic brightness and the manual 77 are kept side by side, saved as BrightnessAuto=1 and
    // BrightnessManual=77. The Brightness view itself is not saved.
    d.brightness.SetLong(0, SDK_BRIGHTNESS_AUTO);
    d.brightnessManual.SetLong(0, 77);
    d.contrast.SetLong(0, 99);
  }

  // Must match the name the driver forms when it is given a null section, and holds only while the
  // scanner is the one Change sets.
  std::string Section() const { return GetModuleBaseName() + "-TOVAK KR-4400"; }
};

TEST_F(SettingsPersistenceTest, AFreshDriverRestoresEverySavedSettingHiddenOnesToo) {
  SavingDriver saved;
  zeftest::StartDriver(saved);
  Change(saved);
  ASSERT_EQ(saved.SaveTagsToFile(nullptr, nullptr), 0);
  const Lines before = SavedLines(saved);
  // Hidden settings are saved with the visible ones; views and settings
  // that are not kept are not.
  EXPECT_EQ(before.at("XPositionInch(0)(1)"), "2");
  // A fraction is saved as numerator and denominator, while a whole number such as the 2 above has
  // no denominator.
  EXPECT_EQ(before.at("ImageLengthInch(0)(0)"), "5/2");
  EXPECT_EQ(before.at("BrightnessManual"), "77");
  EXPECT_EQ(before.at("BrightnessAuto"), "1");
  EXPECT_EQ(before.at("PreviewSpeed"), "0");
  EXPECT_EQ(before.at("PageSize"), "A4 - 210 x 297 mm");
  for (const char* absent : {"Brightness", "Contrast", "XPosition(0)(0)", "Mode", "Compression", "Window",
                             "ScannerID", "UseOldAffects"})
    EXPECT_EQ(before.count(absent), 0u) << absent;
  // Equal counts show that the file holds no line beyond those the callback receives, and lacks
  // none.
  EXPECT_EQ(EntriesOf(Section()).size(), before.size());

  SavingDriver restored;
  zeftest::StartDriver(restored);
  // ScannerID is not among the saved lines, so the name has to be set by hand before the restore.
  restored.scannerId.SetAscii("TOVAK KR-4400");
  // Without this difference the comparison after the restore would pass even if nothing were read.
  ASSERT_NE(SavedLines(restored), before);
  restored.RestoreTagsFromFile(nullptr, nullptr);
  EXPECT_EQ(SavedLines(restored), before);
  EXPECT_EQ(restored.brightness.GetLong(0), SDK_BRIGHTNESS_AUTO);
  EXPECT_EQ(restored.contrast.GetLong(0), 99);
  EXPECT_EQ(restored.yResolution.GetRat(), SDKRatC(400));
  // Needs two settings to come back: the position of 1 inch and the centimetre units, 1 x 2.54 =
  // 2.54cm.
  EXPECT_STREQ(restored.xPositionInch.GetValueText(0, 0), "2.54cm");
}

TEST_F(SettingsPersistenceTest, EachScannerHasASectionOfItsOwn) {
  SavingDriver saved;
  zeftest::StartDriver(saved);
  Change(saved);
  saved.SaveTagsToFile(nullptr, nullptr);
  // The new name moves the next save to another section, so contrast 10 goes there and the 99
  // under the first name stays.
  saved.scannerId.SetAscii("TOVAK KR-2400");
  saved.contrast.SetLong(0, 10);
  saved.SaveTagsToFile(nullptr, nullptr);

  SavingDriver restored;
  zeftest::StartDriver(restored);
  restored.scannerId.SetAscii("TOVAK KR-4400");
  restored.RestoreTagsFromFile(nullptr, nullptr);
  EXPECT_EQ(restored.contrast.GetLong(0), 99);
  // A section and a file of the caller's own.
  restored.contrast.SetLong(0, 42);
  const std::string file = "C:\\mine.ini";
  restored.SaveTagsToFile("Mine", file.c_str());
  // Set away from 42 so that the value checked below can only have come from the file.
  restored.contrast.SetLong(0, 1);
  restored.RestoreTagsFromFile("Mine", file.c_str());
  EXPECT_EQ(restored.contrast.GetLong(0), 42);
  // The test root stands in for drive C, so the file is read back by its bare name.
  EXPECT_NE(root_.ReadFile("mine.ini").find("[Mine]"), std::string::npos);
}

TEST_F(SettingsPersistenceTest, SavingAgainReplacesTheWholeSection) {
  SavingDriver driver;
  zeftest::StartDriver(driver);
  Change(driver);
  driver.SaveTagsToFile(nullptr, nullptr);
  // No setting has this key, so a save that only overwrote its own keys would leave it behind.
  WriteEntry(Section(), "Stale", "1");
  driver.contrast.SetLong(0, 12);
  driver.SaveTagsToFile(nullptr, nullptr);
  const std::vector<std::string> entries = EntriesOf(Section());
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "Stale=1"), 0);
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "ContrastManual=12"), 1);
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "ContrastManual=99"), 0);
  EXPECT_EQ(entries.size(), SavedLines(driver).size());
}

TEST_F(SettingsPersistenceTest, AHandEditedFileRestoresTheRestAndRefusesOnlyItsBadValues) {
  SavingDriver saved;
  zeftest::StartDriver(saved);
  Change(saved);
  saved.SaveTagsToFile(nullptr, nullptr);
  WriteEntry(Section(), "Units", "centimetres");
  WriteEntry(Section(), "XResolution.Length", "99999999");
  WriteEntry(Section(), "XPositionInch(0)(0).Length", "-1");
  // Begins with a valid number, as "8x" does below. The whole text has to parse, so neither 2 nor
  // 8 may be taken from the front.
  WriteEntry(Section(), "ImageLengthInch(0)(0)", "2 inches");
  WriteEntry(Section(), "BitsPerSample", "8x");

  SavingDriver restored;
  zeftest::StartDriver(restored);
  restored.scannerId.SetAscii("TOVAK KR-4400");
  SDKRatC lengthBefore;
  restored.imageLengthInch.GetRatRaw(lengthBefore, 0);
  // The kept length must differ from the saved 5/2, or a refused value could not be told from a
  // restored one.
  ASSERT_NE(lengthBefore, SDKRatC(5, 2));
  // The error does not stop the restore at the first bad entry: the good values checked below are
  // in place although the call raised.
  EXPECT_EQ(RaisedCode([&] { restored.RestoreTagsFromFile(nullptr, nullptr); }), SDK_ERR_NOT_SUPPORTED);
  // What was refused kept the value it had.
  EXPECT_EQ(restored.units.GetLong(0), SDK_UNIT_INCHES);
  EXPECT_EQ(restored.xResolution.GetCount(), 1);
  EXPECT_EQ(restored.xResolution.GetRat(), SDKRatC(300));
  EXPECT_EQ(restored.bits.GetLongRaw(0), 1);
  EXPECT_EQ(restored.xPositionInch.GetRat(), SDKRatC());
  SDKRatC lengthAfter;
  restored.imageLengthInch.GetRatRaw(lengthAfter, 0);
  EXPECT_EQ(lengthAfter, lengthBefore);
  // Everything else came back, the other combinations of the same setting
  // too.
  restored.subWindow.SetLong(0, 1);
  // Only the entry for sub-window 0 was spoiled, so the 2 saved for sub-window 1 is restored.
  EXPECT_EQ(restored.xPositionInch.GetRat(), SDKRatC(2));
  EXPECT_EQ(restored.yResolution.GetRat(), SDKRatC(400));
  EXPECT_EQ(restored.brightnessManual.GetLong(0), 77);
  EXPECT_STREQ(restored.pageSize.GetAscii(), "A4 - 210 x 297 mm");
}

TEST_F(SettingsPersistenceTest, TheHostsCallbacksGetTheSectionAndMayEndTheWalk) {
  SavingDriver saved;
  zeftest::StartDriver(saved);
  Change(saved);
  CapturedC captured;
  ASSERT_EQ(saved.Dispatch(nullptr, ZEF_TAG_SAVE_FILEEX, reinterpret_cast<long>(&CapturedC::Writer), &captured), 0);
  EXPECT_EQ(captured.lines, SavedLines(saved));
  ASSERT_FALSE(captured.contexts.empty());
  for (const std::string& context : captured.contexts) EXPECT_EQ(context, Section());

  SavingDriver restored;
  zeftest::StartDriver(restored);
  restored.scannerId.SetAscii("TOVAK KR-4400");
  CapturedC reader;
  reader.lines = captured.lines;
  ASSERT_EQ(restored.Dispatch(nullptr, ZEF_TAG_RESTORE_FILEEX, reinterpret_cast<long>(&CapturedC::Reader), &reader),
            0);
  EXPECT_EQ(SavedLines(restored), captured.lines);

  // A callback's negative answer ends the walk with its code.
  CapturedC failing;
  failing.failWith = -4512;
  EXPECT_EQ(saved.Dispatch(nullptr, ZEF_TAG_SAVE_FILEEX, reinterpret_cast<long>(&CapturedC::Writer), &failing),
            saved.ErrorStatus(-4512));
  EXPECT_EQ(failing.lines.size(), 3u);
  // The three lines left in failing play no part, as Reader returns the code before it looks at
  // them.
  EXPECT_EQ(restored.Dispatch(nullptr, ZEF_TAG_RESTORE_FILEEX, reinterpret_cast<long>(&CapturedC::Reader), &failing),
            restored.ErrorStatus(-4512));
  // A null callback is refused with an error status.
  EXPECT_EQ(restored.Dispatch(nullptr, ZEF_TAG_SAVE_FILEEX, 0, &failing), restored.ErrorStatus(SDK_ERR_NOT_SUPPORTED));
}

TEST_F(SettingsPersistenceTest, TheFileMessagesSaveAndRestoreAndDoNothingWhileScanning) {
  SavingDriver driver;
  zeftest::StartDriver(driver);
  Change(driver);
  EXPECT_EQ(driver.Dispatch(nullptr, ZEF_TAG_SAVE_FILE, 0, nullptr), 0);
  ASSERT_FALSE(EntriesOf(Section()).empty());
  driver.contrast.SetLong(0, 5);
  EXPECT_EQ(driver.Dispatch(nullptr, ZEF_TAG_RESTORE_FILE, 0, nullptr), 0);
  EXPECT_EQ(driver.contrast.GetLong(0), 99);

  driver.SetScanning(true);
  driver.contrast.SetLong(0, 5);
  // The message's number carries the section name. While scanning the answer is still 0, so only
  // the empty section read below shows that nothing was written.
  EXPECT_EQ(driver.Dispatch(nullptr, ZEF_TAG_SAVE_FILE, reinterpret_cast<long>("During"), nullptr), 0);
  EXPECT_EQ(driver.Dispatch(nullptr, ZEF_TAG_RESTORE_FILE, 0, nullptr), 0);
  CapturedC captured;
  EXPECT_EQ(driver.Dispatch(nullptr, ZEF_TAG_SAVE_FILEEX, reinterpret_cast<long>(&CapturedC::Writer), &captured), 0);
  driver.SetScanning(false);
  EXPECT_TRUE(EntriesOf("During").empty());
  EXPECT_TRUE(captured.lines.empty());
  EXPECT_EQ(driver.contrast.GetLong(0), 5);
}

TEST_F(SettingsPersistenceTest, WhatTheFileCannotHoldAsWrittenIsRefused) {
  SavingDriver driver;
  zeftest::StartDriver(driver);
  Change(driver);
  driver.SaveTagsToFile(nullptr, nullptr);
  const std::vector<std::string> before = EntriesOf(Section());

  // A line break would put a key of its own into the section.
  driver.pageSize.SetAsciiRaw("A4\r\nBrightnessManual=1");
  EXPECT_EQ(RaisedCode([&] { driver.SaveTagsToFile(nullptr, nullptr); }), SDK_ERR_NOT_SUPPORTED);
  // The refusal comes before the file is changed: the earlier section is still there, entry for
  // entry.
  EXPECT_EQ(EntriesOf(Section()), before);
  // The next save holds no line of the refused one.
  driver.pageSize.SetAsciiRaw("A4 - 210 x 297 mm");
  driver.SaveTagsToFile(nullptr, nullptr);
  EXPECT_EQ(EntriesOf(Section()), before);

  // A scanner name that would end the section's header early.
  driver.scannerId.SetAscii("KR]4400");
  EXPECT_EQ(RaisedCode([&] { driver.SaveTagsToFile(nullptr, nullptr); }), SDK_ERR_NOT_SUPPORTED);
  EXPECT_EQ(RaisedCode([&] { driver.SaveTagsToFile("", nullptr); }), SDK_ERR_NOT_SUPPORTED);
  // A section name given by the caller is checked as well as the one formed from the scanner.
  EXPECT_EQ(RaisedCode([&] { driver.SaveTagsToFile("Two\nLines", nullptr); }), SDK_ERR_NOT_SUPPORTED);
}

TEST_F(SettingsPersistenceTest, SettingsAreSavedOnlyOnceTheDriverHasStarted) {
  SavingDriver driver;
  // Only the first step of starting is taken here, and saving at this point is out of order.
  driver.OnNewDriver();
  EXPECT_EQ(RaisedCode([&] { driver.SaveTagsToFile(nullptr, nullptr); }), SDK_ERR_OUT_OF_ORDER);
  EXPECT_TRUE(EntriesOf(GetModuleBaseName() + "-").empty());
}

}  // namespace
