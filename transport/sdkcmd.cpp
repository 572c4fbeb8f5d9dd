// Command blocks: laying a description out, reading and writing its fields,
// and the formatted dump.
#include "include/sdkcmd.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <limits>

#include "include/sdk.h"

namespace {

// The position of the mask's lowest set bit: 0x30 gives 4. A zero mask is answered separately
// because countr_zero would give 32, and shifting a 32-bit value by 32 is undefined.
uint32_t Shift(uint32_t mask) { return mask == 0 ? 0 : static_cast<uint32_t>(std::countr_zero(mask)); }

// The kind column of a number field's dump line; null for the other kinds.
const char* NumberLabel(SDKCmdFieldType type) {
  switch (type) {
    case SDKCmdFieldType::Byte:
      return "byte  ";
    case SDKCmdFieldType::Word:
      return "word  ";
    case SDKCmdFieldType::Word24:
      return "3     ";
    case SDKCmdFieldType::Dword:
      return "dword ";
    case SDKCmdFieldType::BitField:
      return "bit   ";
    default:
      return nullptr;
  }
}

// Where the lines of a field's further byte groups start: under its first.
constexpr size_t kDumpIndent = 47;
constexpr size_t kDumpGroup = 4;

// Keeps a line one character short of SDK_CMD_DUMP_LINE_SIZE, which leaves room for a terminator
// in a buffer of that size.
std::string CutToLine(std::string text) {
  if (text.size() >= SDK_CMD_DUMP_LINE_SIZE) text.resize(SDK_CMD_DUMP_LINE_SIZE - 1);
  return text;
}

// Appends the bytes to the field's line in groups of four, each further
// group on a line of its own.
void AppendByteGroups(std::string text, std::span<const uint8_t> bytes, std::vector<std::string>& lines) {
  for (size_t i = 0; i < bytes.size(); i += kDumpGroup) {
    if (i > 0) {
      lines.push_back(CutToLine(std::move(text)));
      text.assign(kDumpIndent, ' ');
    }
    const std::span<const uint8_t> group = bytes.subspan(i, std::min(kDumpGroup, bytes.size() - i));
    // Runs over all four places even for a short group, so the characters after the hex stay in
    // one column: of 6 bytes, the second line shows two pairs and six blanks.
    for (size_t j = 0; j < kDumpGroup; ++j) {
      char hex[4] = "   ";
      if (j < group.size()) std::snprintf(hex, sizeof hex, "%02x ", group[j]);
      text += hex;
    }
    for (const uint8_t c : group) {
      if (c < 32 || c > 127)
        text += '.';
      else if (c == '%')
        text += "%%";  // the lines are meant for a printf-style trace
      else
        text += static_cast<char>(c);
    }
  }
  lines.push_back(CutToLine(std::move(text)));
}

}  // namespace

// Works in two passes: the first adds up the sizes so the buffer can be allocated once, the second
// places each field at the running position and writes its initial value. Calling it again
// discards the earlier contents and placements.
uint8_t SDKCmdC::Init(const char* name) {
  name_ = name ? name : "";
  // Summed in 64 bits so that large 32-bit sizes cannot wrap before the limit is checked.
  uint64_t length = 0;
  for (const SDKCmdFieldC& field : description_) {
    if (field.type == SDKCmdFieldType::End) break;
    length += field.size;
  }
  if (length > std::numeric_limits<uint32_t>::max()) SDKThrow(SDK_ERR_OUT_OF_MEMORY);
  buffer_.assign(static_cast<size_t>(length), 0);
  placed_.clear();

  uint8_t result = 0;
  long position = 0;
  for (const SDKCmdFieldC& field : description_) {
    if (field.type == SDKCmdFieldType::End) break;
    const bool bits = field.type == SDKCmdFieldType::BitField;
    // A bit field lies in the byte just before the running position: after a one-byte field at
    // offset 0 the position is 1, so the bits go to offset 0 again.
    Placed placed{field, bits ? position - 1 : position, SDKCmdFieldHasRoom(field, position)};
    // A zero mask makes the field inert: it reads as 0 and writing it leaves the shared byte as it
    // was.
    if (bits && !SDKCmdMaskIsValid(field.mask)) placed.field.mask = 0;
    if (!placed.usable || (bits && placed.field.mask == 0)) result = SDK_CMD_INERT_FIELD;
    // Unusable fields are kept too, so that an index into placed_ is still the field's index in
    // the description; At() turns them away.
    placed_.push_back(placed);
    if (placed.usable) Initialise(placed);
    position += static_cast<long>(field.size);
  }
  return result;
}

void SDKCmdC::Initialise(const Placed& placed) {
  const SDKCmdFieldC& field = placed.field;
  if (SDKCmdIsArray(field.type)) {
    // Without initial bytes the array keeps the zeros that Init filled in.
    if (field.initialBytes) std::copy_n(field.initialBytes, field.size, buffer_.begin() + placed.offset);
    return;
  }
  if (field.type == SDKCmdFieldType::BitField) {
    // With mask 0x30 an initial value of 2 becomes 0x20. Bits beyond the mask are cut off here,
    // whereas Set() raises an error for them.
    Write(placed, (field.initialValue << Shift(field.mask)) & field.mask);
    return;
  }
  Write(placed, field.type == SDKCmdFieldType::ZeroByte ? 0 : field.initialValue);
}

// A bit field's value arrives shifted under its mask; of a number only the
// low bytes of its width are written.
void SDKCmdC::Write(const Placed& placed, uint32_t value) {
  uint8_t* at = buffer_.data() + placed.offset;
  if (placed.field.type == SDKCmdFieldType::BitField) {
    *at = static_cast<uint8_t>((*at & ~placed.field.mask) | value);
    return;
  }
  const uint32_t width = SDKCmdNumberWidth(placed.field.type);
  // The highest byte goes first whatever the machine's byte order: 0x1234 in a two-byte field is
  // stored as 12 34. Read() rebuilds the value in the same order.
  for (uint32_t i = 0; i < width; ++i) at[i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
}

uint32_t SDKCmdC::Read(const Placed& placed) const {
  const uint8_t* at = buffer_.data() + placed.offset;
  if (placed.field.type == SDKCmdFieldType::BitField) return (*at & placed.field.mask) >> Shift(placed.field.mask);
  uint32_t value = 0;
  for (uint32_t i = 0; i < SDKCmdNumberWidth(placed.field.type); ++i) value = value << 8 | at[i];
  return value;
}

// The accessors by index come through here, so an index past the end or a field without room
// raises an error before the buffer is touched.
const SDKCmdC::Placed& SDKCmdC::At(size_t field) const {
  if (field >= placed_.size() || !placed_[field].usable) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  return placed_[field];
}

uint32_t SDKCmdC::Assign(std::span<const uint8_t> bytes) {
  // The shorter side decides: extra input is ignored, and after short input the rest of the block
  // keeps its old bytes. The answer is the number of bytes taken.
  const size_t count = std::min(bytes.size(), buffer_.size());
  std::copy_n(bytes.begin(), count, buffer_.begin());
  return static_cast<uint32_t>(count);
}

uint32_t SDKCmdC::Get(size_t field) const {
  const Placed& placed = At(field);
  if (SDKCmdIsArray(placed.field.type)) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  return Read(placed);
}

void SDKCmdC::Set(size_t field, uint32_t value) {
  const Placed& placed = At(field);
  if (SDKCmdIsArray(placed.field.type)) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  if (placed.field.type == SDKCmdFieldType::BitField) {
    const uint32_t mask = placed.field.mask;
    if (mask == 0) return;  // an inert bit field changes nothing
    // The largest value that fits is the mask shifted down: 0x30 allows 0 to 3, and 4 is refused
    // rather than spilling into neighbouring bits.
    if (value > mask >> Shift(mask)) SDKThrow(SDK_ERR_NOT_SUPPORTED);
    Write(placed, value << Shift(mask));
    return;
  }
  const uint32_t width = SDKCmdNumberWidth(placed.field.type);
  // The width test comes first because shifting a 32-bit value by 32 is undefined; a four-byte
  // field takes any value anyway.
  if (width < 4 && value >> (8 * width) != 0) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  Write(placed, value);
}

std::span<const uint8_t> SDKCmdC::GetArray(size_t field) const {
  const Placed& placed = At(field);
  if (!SDKCmdIsArray(placed.field.type)) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  // The answer is a view into buffer_, not a copy: later writes show through it, and another Init
  // may leave it dangling.
  return std::span<const uint8_t>(buffer_).subspan(static_cast<size_t>(placed.offset), placed.field.size);
}

void SDKCmdC::SetArray(size_t field, std::span<const uint8_t> bytes) {
  const Placed& placed = At(field);
  if (!SDKCmdIsArray(placed.field.type) || bytes.size() > placed.field.size) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  const auto start = buffer_.begin() + placed.offset;
  // copy() answers where it stopped, and the zeros go on from there: 3 bytes set in a field of 5
  // leave two zeros, so nothing of a longer earlier value remains.
  std::fill_n(std::copy(bytes.begin(), bytes.end(), start), placed.field.size - bytes.size(), uint8_t{0});
}

std::vector<std::string> SDKCmdC::Dump() const {
  std::vector<std::string> lines;
  for (const Placed& placed : placed_) DumpField(placed, lines);
  return lines;
}

void SDKCmdC::DumpField(const Placed& placed, std::vector<std::string>& lines) const {
  const SDKCmdFieldC& field = placed.field;
  const char* name = field.name ? field.name : "";
  const int position = static_cast<int>(placed.offset);
  const bool number = placed.usable && !SDKCmdIsArray(field.type);
  // Printed as the signed number the word holds.
  const int value = number ? static_cast<int>(static_cast<int32_t>(Read(placed))) : 0;
  char line[SDK_CMD_DUMP_LINE_SIZE];
  // The formats below each fill 47 columns while their values fit, for a number 3+1+6+25+1+10+1.
  // kDumpIndent relies on this to put further byte groups under the first, so change them
  // together.
  if (const char* label = NumberLabel(field.type)) {
    std::snprintf(line, sizeof line, "%-3d %s%-25s %-10d ", position, label, name, value);
    if (field.type == SDKCmdFieldType::BitField) {
      lines.push_back(line);  // its byte is shown with the field it shares
      return;
    }
  } else if (field.type == SDKCmdFieldType::ZeroByte) {
    std::snprintf(line, sizeof line, "%-3d btfld %-25s %-10s ", position, "", "");
  } else if (SDKCmdIsArray(field.type)) {
    std::snprintf(line, sizeof line, "%-3d %-3d   %-25s %10s ", position, static_cast<int>(field.size), name, "");
  } else {
    std::snprintf(line, sizeof line, "Warning: CMDType not recognized");
  }
  const std::span<const uint8_t> bytes =
      std::span<const uint8_t>(buffer_).subspan(static_cast<size_t>(placed.offset), field.size);
  AppendByteGroups(line, bytes, lines);
}
