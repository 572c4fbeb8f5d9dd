/*
 * Describes dialogs as plain structs, writes them as binary templates and has the runtime
 * translate those against a small localisation file. The expected result is a second description
 * holding the translated texts, written by the same Build, so a comparison covers lengths and
 * padding as well as texts. SetUp loads the localisation and TearDown drops it again. Each test
 * runs for the extended and the classic form of the template.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/lk1_ops.h"
#include "support/temp_root.h"

namespace {

// A class or title: an ordinal, or a text.
struct Name {
  uint16_t ordinal = 0;
  std::u16string text;
};
// Bytes::Name tells the two kinds apart by the text alone: an empty text means the ordinal is
// written.
Name Ordinal(uint16_t ordinal) { return Name{ordinal, u""}; }
Name Text(std::u16string text) { return Name{0, std::move(text)}; }

struct Control {
  Name windowClass;
  Name title;
  uint32_t id;
  std::vector<uint8_t> creationData;
};

struct Dialog {
  bool extended = true;
  std::u16string caption;
  std::u16string face;  // empty: no font (DS_SETFONT clear)
  uint16_t points = 0;
  std::vector<Control> controls;
};

// Writes the binary template of a dialog, field by field.
class Bytes {
 public:
  // Low byte first whatever the host's byte order: 0x0100 becomes 00 01.
  void Word(uint16_t v) {
    bytes_.push_back(static_cast<uint8_t>(v));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void Long(uint32_t v) {
    Word(static_cast<uint16_t>(v));
    Word(static_cast<uint16_t>(v >> 16));
  }
  void Text(const std::u16string& text) {
    for (char16_t c : text) Word(c);
    Word(0);
  }
  // The word 0xFFFF announces an ordinal where a text would start, so kButton becomes FF FF 80 00.
  // The type needs its :: because this method hides it inside the class.
  void Name(const ::Name& name) {
    if (name.text.empty()) {
      Word(0xFFFF);
      Word(name.ordinal);
    } else {
      Text(name.text);
    }
  }
  // Counts from the start of the template: at 26 bytes it adds two zeros, at 28 none.
  void Align() {
    while (bytes_.size() % 4) bytes_.push_back(0);
  }
  void Raw(const std::vector<uint8_t>& raw) { bytes_.insert(bytes_.end(), raw.begin(), raw.end()); }
  std::vector<uint8_t>& Get() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> Build(const Dialog& dialog) {
  // Bit 0x40 announces the font block. It hangs on the same empty face as the block written below,
  // and the two must agree.
  const uint32_t style = 0x80C80080u | (dialog.face.empty() ? 0 : 0x40);
  Bytes b;
  if (dialog.extended) {
    // The second word tells the forms apart: 0xFFFF here, 0x80C8 from the style in the classic
    // form. The classic form also puts the style before the zero or 0x10000 that follows it here.
    b.Word(1);
    b.Word(0xFFFF);
    b.Long(77);  // help id
    b.Long(0x10000);
    b.Long(style);
  } else {
    b.Long(style);
    b.Long(0x10000);
  }
  b.Word(static_cast<uint16_t>(dialog.controls.size()));
  for (uint16_t v : {10, 20, 200, 120}) b.Word(v);
  b.Word(0);  // no menu
  b.Word(0);  // the standard dialog class
  b.Text(dialog.caption);
  if (!dialog.face.empty()) {
    b.Word(dialog.points);
    if (dialog.extended) {
      b.Word(700);  // weight
      b.Word(0x0100);  // not italic, character set 1
    }
    b.Text(dialog.face);
  }
  for (const Control& control : dialog.controls) {
    // Padding goes before a control, not after the last one. "Cancel" takes 14 bytes and
    // "Abbrechen" 20, so a translated title can change the padding of the next control.
    b.Align();
    if (dialog.extended) {
      b.Long(5);  // help id
      b.Long(0);
      b.Long(0x50010000);
    } else {
      b.Long(0x50010000);
      b.Long(0);
    }
    for (uint16_t v : {7, 9, 50, 14}) b.Word(v);
    if (dialog.extended) {
      b.Long(control.id);
    } else {
      b.Word(static_cast<uint16_t>(control.id));
    }
    b.Name(control.windowClass);
    b.Name(control.title);
    // Counts the data bytes without this word: {1, 2} is written as 02 00 01 02.
    b.Word(static_cast<uint16_t>(control.creationData.size()));
    b.Raw(control.creationData);
  }
  return b.Get();
}

constexpr uint16_t kButton = 0x80;
constexpr uint16_t kStatic = 0x82;

class DialogTemplateTest : public zeftest::RootTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    // Face and point size form one key, "MS Sans Serif/8". XResolution has an entry on purpose, so
    // that leaving the custom control alone is a choice and not a failed lookup.
    root_.WriteFile("Drivers/DIALOG.loc",
                    "Scanner Settings\tScannereinstellungen\n"
                    "MS Sans Serif/8\tTahoma/9\n"
                    "Cancel\tAbbrechen\n"
                    "Resolution:\tAufl\xC3\xB6sung:\n"
                    "XResolution\tNever used\n");
    kittest::LoadLocalisation()("C:\\Drivers\\DIALOG.loc");
  }
  // SetUp loads without attaching, so one attach and one detach bring the count back to zero,
  // which drops the localisation before the next test.
  void TearDown() override {
    kittest::Attach()();
    kittest::Detach()();
  }

  // Asks for the size with no destination first, then fills a buffer of just that size; both calls
  // must answer the same. A refusal gives an empty vector, which equals no built template.
  static std::vector<uint8_t> Translate(const std::vector<uint8_t>& source) {
    const long size = LkTranslateDialogTemplate(source.data(), static_cast<long>(source.size()), nullptr, 0);
    if (size < 0) return {};
    std::vector<uint8_t> out(static_cast<size_t>(size));
    EXPECT_EQ(LkTranslateDialogTemplate(source.data(), static_cast<long>(source.size()), out.data(), size), size);
    return out;
  }
};

// Standard controls get their titles translated; a custom control keeps its
// text, which is its binding; an ordinal title stays an ordinal.
TEST_P(DialogTemplateTest, TranslatesCaptionFontAndStandardControlTitles) {
  Dialog english{GetParam(), u"Scanner Settings", u"MS Sans Serif", 8, {}};
  english.controls = {
      {Ordinal(kButton), Text(u"Cancel"), 2, {}},
      {Ordinal(kStatic), Text(u"Resolution:"), 1001, {1, 2}},
      {Text(u"SDKComboBox"), Text(u"XResolution"), 1002, {}},
      {Ordinal(kStatic), Ordinal(104), 1003, {}},
      {Ordinal(kButton), Text(u"Untranslated"), 1004, {}},
  };
  // Starts as a copy, so whatever is not changed below must come through as it was, creation data
  // and ids included.
  Dialog german = english;
  german.caption = u"Scannereinstellungen";
  german.face = u"Tahoma";
  german.points = 9;
  german.controls[0].title = Text(u"Abbrechen");
  german.controls[1].title = Text(u"Aufl\u00F6sung:");
  EXPECT_EQ(Translate(Build(english)), Build(german));
}

// The localisation has a font entry, but without a font block nothing may be added for it.
TEST_P(DialogTemplateTest, DialogWithoutFontKeepsItsLayout) {
  Dialog english{GetParam(), u"Cancel", u"", 0, {{Ordinal(kButton), Text(u"Cancel"), 2, {}}}};
  Dialog german{GetParam(), u"Abbrechen", u"", 0, {{Ordinal(kButton), Text(u"Abbrechen"), 2, {}}}};
  EXPECT_EQ(Translate(Build(english)), Build(german));
}

TEST_P(DialogTemplateTest, TemplateWithoutTranslationsIsCopiedUnchanged) {
  Dialog dialog{GetParam(), u"About", u"Arial", 10, {{Ordinal(kButton), Text(u"OK"), 1, {}}}};
  EXPECT_EQ(Translate(Build(dialog)), Build(dialog));
}

TEST_P(DialogTemplateTest, CutTemplateIsRefused) {
  Dialog dialog{GetParam(), u"Scanner Settings", u"MS Sans Serif", 8, {{Ordinal(kButton), Text(u"Cancel"), 2, {9, 9}}}};
  const std::vector<uint8_t> whole = Build(dialog);
  // The template ends in creation data, so even the longest cut, one byte short, loses a byte that
  // its count promises.
  for (size_t size = 1; size < whole.size(); ++size) {
    EXPECT_EQ(LkTranslateDialogTemplate(whole.data(), static_cast<long>(size), nullptr, 0), -4501) << size;
  }
}

TEST_P(DialogTemplateTest, SmallDestinationIsToldTheSizeAndNotWritten) {
  const std::vector<uint8_t> source = Build(Dialog{GetParam(), u"Cancel", u"", 0, {}});
  std::vector<uint8_t> destination(4, 0xEE);
  const long size = LkTranslateDialogTemplate(source.data(), static_cast<long>(source.size()), destination.data(), 4);
  EXPECT_GT(size, 4);
  EXPECT_EQ(destination, std::vector<uint8_t>(4, 0xEE));
}

INSTANTIATE_TEST_SUITE_P(Forms, DialogTemplateTest, ::testing::Values(true, false),
                         [](const auto& form) { return std::string(form.param ? "Extended" : "Classic"); });

}  // namespace
