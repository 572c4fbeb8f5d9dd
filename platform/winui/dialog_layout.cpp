/*
 * Decodes a binary dialog template into a DialogLayout, front to back in a single pass.
 * ReadDialogLayout first peeks at two words to tell the extended form from the classic one, then
 * starts again at offset 0 and reads the header, the optional font block and the controls. The
 * fields have no offsets of their own, so each read depends on the ones before it having consumed
 * exactly the right bytes. FieldReader carries that position together with a failure flag that
 * stays set, which lets the callers read many fields and test ok() afterwards.
 */
#include "winui/dialog_layout.h"

#include <utility>

#include "win32/bytes.h"
#include "win32/windows1252.h"

namespace zefwin {
namespace {

constexpr uint16_t kExtendedVersion = 1;
constexpr uint16_t kExtendedSignature = 0xFFFF;
constexpr uint16_t kOrdinalMark = 0xFFFF;
constexpr DWORD kSetFont = 0x0040;  // DS_SETFONT

// Reads fields one after the other; the first field that does not fit
// makes every later read fail.
class FieldReader {
 public:
  FieldReader(const uint8_t* data, size_t size) : reader_(data, size) {}

  bool ok() const { return ok_; }
  // Alignment counts from the template's first byte, not from a memory address: offset 18 moves to
  // 20, and 20 stays.
  void Align4() { at_ = AlignUp(at_, 4); }
  void Skip(size_t count) {
    ok_ = ok_ && reader_.Has(at_, count);
    at_ += count;
  }
  // A read that fails yields 0 and still moves the position; this does no harm, as `ok_` stops
  // later reads from touching the data.
  uint8_t U8() {
    uint8_t value = 0;
    ok_ = ok_ && reader_.U8(at_, value);
    at_ += 1;
    return value;
  }
  uint16_t U16() {
    uint16_t value = 0;
    ok_ = ok_ && reader_.U16(at_, value);
    at_ += 2;
    return value;
  }
  uint32_t U32() {
    uint32_t value = 0;
    ok_ = ok_ && reader_.U32(at_, value);
    at_ += 4;
    return value;
  }
  short I16() { return static_cast<short>(U16()); }
  std::string Text() {
    std::u16string wide;
    size_t next = at_;
    ok_ = ok_ && reader_.WideText(at_, reader_.Size(), wide, next);
    at_ = next;
    return NarrowToWindows1252(wide);
  }
  // None (0), an ordinal (0xFFFF and the value) or a text.
  TemplateName Name() {
    TemplateName name;
    uint16_t first = 0;
    // The first word is only peeked at. If it is neither 0 nor the ordinal mark it is the text's
    // first character, so the position must still be in front of it when Text() runs.
    if (!(ok_ = ok_ && reader_.U16(at_, first))) return name;
    if (first == 0) {
      at_ += 2;
    } else if (first == kOrdinalMark) {
      at_ += 2;
      name.ordinal = U16();
    } else {
      name.text = Text();
    }
    return name;
  }

 private:
  ByteReader reader_;
  size_t at_ = 0;
  bool ok_ = true;
};

void ReadRectangle(FieldReader& in, short& x, short& y, short& cx, short& cy) {
  x = in.I16();
  y = in.I16();
  cx = in.I16();
  cy = in.I16();
}

// Both forms start a control on a 4-byte boundary, but they order the styles differently, and the
// id takes 32 bits in the extended form against 16 in the classic one.
void ReadControl(FieldReader& in, bool extended, ControlLayout& control) {
  in.Align4();
  if (extended) {
    control.helpId = in.U32();
    control.exStyle = in.U32();
    control.style = in.U32();
  } else {
    control.style = in.U32();
    control.exStyle = in.U32();
  }
  ReadRectangle(in, control.x, control.y, control.cx, control.cy);
  control.id = extended ? in.U32() : in.U16();
  control.windowClass = in.Name();
  control.title = in.Name();
  in.Skip(in.U16());  // creation data, which no built-in control takes
}

}  // namespace

// Fields are stored as they are read and controls are appended, so pass a fresh `layout` and
// ignore its contents when the answer is false.
bool ReadDialogLayout(const uint8_t* data, size_t size, DialogLayout& layout) {
  if (!data) return false;
  FieldReader in(data, size);
  const uint16_t version = in.U16();
  const uint16_t signature = in.U16();
  // A classic template starts with its style, so these two words would be the style's low and high
  // halves. Data too short for both words counts as classic here and then fails in the reads
  // below.
  const bool extended = in.ok() && version == kExtendedVersion && signature == kExtendedSignature;
  in = FieldReader(data, size);
  if (extended) {
    in.U32();
    layout.helpId = in.U32();
    layout.exStyle = in.U32();
    layout.style = in.U32();
  } else {
    layout.style = in.U32();
    layout.exStyle = in.U32();
  }
  const uint16_t count = in.U16();
  ReadRectangle(in, layout.x, layout.y, layout.cx, layout.cy);
  layout.menu = in.Name();
  layout.windowClass = in.Name();
  layout.caption = in.Text();
  // The font block exists only when the style has this bit. Its values are dropped, but they must
  // be consumed: point size, then for the extended form weight, italic and character set, then the
  // face name. Otherwise the first control would be read from the wrong offset.
  if (layout.style & kSetFont) {
    in.U16();
    if (extended) {
      in.U16();
      in.U8();
      in.U8();
    }
    in.Text();
  }
  if (!in.ok()) return false;
  // The count comes from the template: controls are added only as they are read.
  for (uint16_t i = 0; i < count && in.ok(); ++i) {
    ControlLayout control;
    ReadControl(in, extended, control);
    layout.controls.push_back(std::move(control));
  }
  return in.ok();
}

}  // namespace zefwin
