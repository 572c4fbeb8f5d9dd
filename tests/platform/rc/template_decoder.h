// Reads an extended dialog template field by field, as a dialog manager
// reads it, with nothing of the compiler's own: so that tests see the bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zeftest {

// A menu, class or title field: none, an ordinal, or a text.
struct TemplateField {
  // When set, id holds the value and text is empty. When clear, an empty text means that the field
  // is absent.
  bool ordinal = false;
  uint16_t id = 0;
  std::u16string text;
};

struct TemplateControl {
  uint32_t helpId = 0, exStyle = 0, style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t id = 0;
  TemplateField windowClass, title;
  uint16_t extraBytes = 0;
};

struct TemplateDialog {
  uint16_t version = 0, signature = 0;
  uint32_t helpId = 0, exStyle = 0, style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  TemplateField menu, windowClass;
  std::u16string caption;
  // The font members keep their zeros and empty text unless the style has the DS_SETFONT bit.
  uint16_t pointSize = 0, weight = 0;
  uint8_t italic = 0, charset = 0;
  std::u16string face;
  std::vector<TemplateControl> controls;
};

// A forward cursor over bytes it does not own, so the buffer must outlive it. Failure is sticky:
// callers can read a whole record and ask Failed once at the end.
class TemplateBytes {
 public:
  TemplateBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // A read past the end returns zero and does not move the cursor. A smaller read after it may
  // still succeed, but the flag stays set.
  template <class T>
  T Take() {
    T value{};
    if (at_ + sizeof value > size_) {
      failed_ = true;
      return value;
    }
    std::memcpy(&value, data_ + at_, sizeof value);  // the build is little-endian
    at_ += sizeof value;
    return value;
  }
  std::u16string Text() {
    std::u16string text;
    while (!failed_) {
      const auto unit = Take<char16_t>();
      // The terminator is consumed, not stored. A failed read also returns 0, so a text cut short
      // ends here too.
      if (unit == 0) break;
      text.push_back(unit);
    }
    return text;
  }
  TemplateField Field() {
    TemplateField field;
    const auto first = Take<uint16_t>();
    if (first == 0xFFFF) {
      field.ordinal = true;
      field.id = Take<uint16_t>();
    } else if (first != 0) {
      // The unit already read to tell the three forms apart is the first character of the text, so
      // it must be kept.
      field.text.push_back(static_cast<char16_t>(first));
      field.text += Text();
    }
    return field;
  }
  // Counts from the start of the template, not from the memory address: 30 becomes 32, and 32
  // stays.
  void AlignTo4() { at_ = (at_ + 3) / 4 * 4; }
  bool Failed() const { return failed_; }
  size_t Offset() const { return at_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  bool failed_ = false;
};

// False, with a test failure, when the template ends early.
inline bool DecodeDialog(const uint8_t* data, size_t size, TemplateDialog& dialog) {
  constexpr uint32_t kSetFont = 0x40;
  TemplateBytes in(data, size);
  dialog.version = in.Take<uint16_t>();
  dialog.signature = in.Take<uint16_t>();
  dialog.helpId = in.Take<uint32_t>();
  dialog.exStyle = in.Take<uint32_t>();
  dialog.style = in.Take<uint32_t>();
  // The control count sits between the style and the position, so it has to be read at this point.
  const auto count = in.Take<uint16_t>();
  dialog.x = in.Take<int16_t>();
  dialog.y = in.Take<int16_t>();
  dialog.cx = in.Take<int16_t>();
  dialog.cy = in.Take<int16_t>();
  dialog.menu = in.Field();
  dialog.windowClass = in.Field();
  dialog.caption = in.Text();
  // Without this bit the template has no font bytes at all, and reading them would shift every
  // later field.
  if (dialog.style & kSetFont) {
    dialog.pointSize = in.Take<uint16_t>();
    dialog.weight = in.Take<uint16_t>();
    dialog.italic = in.Take<uint8_t>();
    dialog.charset = in.Take<uint8_t>();
    dialog.face = in.Text();
  }
  // Stopping at the first failure keeps a count larger than the data from adding thousands of
  // empty controls.
  for (uint16_t i = 0; i < count && !in.Failed(); ++i) {
    // Each control starts on a 4-byte boundary, but the texts before it can end at any even
    // offset.
    in.AlignTo4();
    TemplateControl control;
    control.helpId = in.Take<uint32_t>();
    control.exStyle = in.Take<uint32_t>();
    control.style = in.Take<uint32_t>();
    control.x = in.Take<int16_t>();
    control.y = in.Take<int16_t>();
    control.cx = in.Take<int16_t>();
    control.cy = in.Take<int16_t>();
    control.id = in.Take<uint32_t>();
    control.windowClass = in.Field();
    control.title = in.Field();
    control.extraBytes = in.Take<uint16_t>();
    dialog.controls.push_back(control);
  }
  if (in.Failed()) ADD_FAILURE() << "the dialog template ends early";
  return !in.Failed();
}

}  // namespace zeftest
