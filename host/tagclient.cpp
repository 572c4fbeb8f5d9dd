// The tag and choice host messages as the host sends them.
#include "host/tagclient.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "include/sdkchoic.h"

namespace zefhost {

namespace {

// The low half of p1 names the setting, the high half an index, a buffer
// size or an item.
long P1(uint16_t tag, uint16_t hi) { return static_cast<long>((uint32_t{hi} << 16) | tag); }

// The value types of the type message: the TIFF field types.
constexpr uint16_t kTypeByte = 1;
constexpr uint16_t kTypeAscii = 2;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;
constexpr uint16_t kTypeRational = 5;

// Item numbers that ask for the parts of a range; they travel in the high half of p1, where a list
// item's index goes too.
constexpr uint16_t kItemFirst = SDK_ITEM_FIRST;
constexpr uint16_t kItemLast = SDK_ITEM_LAST;
constexpr uint16_t kItemStep = SDK_ITEM_STEP;
// A buffer size travels in 16 bits.
constexpr long kMaxTextSize = 0xFFFF;

struct WireRational {
  long numerator;
  long denominator;
};

}  // namespace

// The messages that read a value, a default or a choice item.
struct TagClient::Reads {
  uint16_t longCode;
  uint16_t rationalCode;
  uint16_t lengthCode;
  uint16_t textCode;
};

// The initializers follow the field order of Reads: long, rational, length, text.
const TagClient::Reads TagClient::kValueReads{ZEF_TAG_GET_LONG, ZEF_TAG_GET_RATIONAL, ZEF_TAG_GET_LENGTH,
                                              ZEF_TAG_GET_ASCII};
const TagClient::Reads TagClient::kDefaultReads{ZEF_TAG_GET_LONG_DEF, ZEF_TAG_GET_RATIONAL_DEF,
                                                ZEF_TAG_GET_LENGTH_DEF, ZEF_TAG_GET_ASCII_DEF};
const TagClient::Reads TagClient::kItemReads{ZEF_CHOICE_GET_LONG, ZEF_CHOICE_GET_RATIONAL, ZEF_CHOICE_GET_ASCII_LEN,
                                             ZEF_CHOICE_GET_ASCII};

// Sends through the host directly, as TagClient::Send calls this function to describe a failure.
// If the module writes no text, the status number still shows.
std::string StatusText(ModuleHost& host, long status) {
  char text[SDK_ERROR_STRING_SIZE] = "";
  host.Send(ZEF_DRV_GET_STRING, status, text);
  // The 32 extra bytes hold " (status 0x" (11), up to 16 hex digits of a 64-bit long, the closing
  // parenthesis and the terminator: 29 in all.
  char line[SDK_ERROR_STRING_SIZE + 32];
  snprintf(line, sizeof line, "%s (status 0x%08lX)", text, static_cast<unsigned long>(status));
  return line;
}

TagValue TagValue::Long(long v) {
  TagValue value;
  value.type = ValueType::Long;
  value.number = v;
  return value;
}

TagValue TagValue::Rational(long n, long d) {
  TagValue value;
  value.type = ValueType::Rational;
  value.numerator = n;
  value.denominator = d;
  return value;
}

TagValue TagValue::Text(std::string t) {
  TagValue value;
  value.type = ValueType::Text;
  value.text = std::move(t);
  return value;
}

void TagClient::Send(long code, long p1, void* p2) {
  const long status = host_.Send(code, p1, p2);
  if (status != 0) throw StatusError(status, zefhost::StatusText(host_, status));
}

// Setting 0 stands for the list of settings: its length is the count and its value i is the number
// of the i-th one. Index 3 is sent as p1 0x00030000. The loop stops at 0xFFFF because a larger
// index would wrap in 16 bits and read earlier entries again.
std::vector<uint16_t> TagClient::Numbers() {
  long count = 0;
  Send(ZEF_TAG_GET_LENGTH, 0, &count);
  std::vector<uint16_t> numbers;
  for (long i = 0; i < count && i <= 0xFFFF; ++i) {
    long number = 0;
    Send(ZEF_TAG_GET_LONG, P1(0, static_cast<uint16_t>(i)), &number);
    numbers.push_back(static_cast<uint16_t>(number));
  }
  return numbers;
}

// A setting the module refuses raises StatusError here, which ResolveTag relies on to test that a
// number exists.
ValueType TagClient::TypeOf(uint16_t tag) {
  uint16_t type = 0;
  Send(ZEF_TAG_GET_TYPE, tag, &type);
  switch (type) {
    case kTypeByte:
    case kTypeShort:
    case kTypeLong:
      return ValueType::Long;
    case kTypeRational:
      return ValueType::Rational;
    case kTypeAscii:
      return ValueType::Text;
    default:
      return ValueType::Other;
  }
}

// Asks for the length first, then fetches the text into a buffer of that size. A length of 6 gives
// 7 zeroed bytes; a length of 0 still gives one, so the result is an empty string.
std::string TagClient::Text(uint16_t lengthCode, uint16_t textCode, uint16_t tag, uint16_t hi) {
  long length = 0;
  if (lengthCode == ZEF_CHOICE_GET_ASCII_LEN) {
    // This message is given a 16-bit variable, the other length message a long; the variable's
    // width has to match the message.
    uint16_t shortLength = 0;
    Send(lengthCode, P1(tag, hi), &shortLength);
    length = shortLength;
  } else {
    Send(lengthCode, tag, &length);
  }
  // The length counts the terminator; a little more room costs nothing.
  std::vector<char> buffer(static_cast<size_t>(std::clamp(length + 1, 1L, kMaxTextSize)), '\0');
  const uint16_t size = static_cast<uint16_t>(buffer.size());
  // For a setting's text the high half of p1 carries the buffer size, for a choice item it carries
  // the item number.
  Send(textCode, P1(tag, textCode == ZEF_CHOICE_GET_ASCII ? hi : size), buffer.data());
  buffer.back() = '\0';
  return std::string(buffer.data());
}

TagValue TagClient::Get(uint16_t tag) { return Read(tag, TypeOf(tag), kValueReads, 0); }

TagValue TagClient::Default(uint16_t tag) { return Read(tag, TypeOf(tag), kDefaultReads, 0); }

void TagClient::Set(uint16_t tag, const TagValue& value) {
  switch (value.type) {
    case ValueType::Long:
      // The number itself travels in the pointer argument, not its address: 300 is sent as the
      // pointer value 300. Rationals and texts go by address.
      Send(ZEF_TAG_SET_LONG, tag, reinterpret_cast<void*>(value.number));
      return;
    case ValueType::Rational: {
      WireRational r{value.numerator, value.denominator};
      Send(ZEF_TAG_SET_RATIONAL, tag, &r);
      return;
    }
    case ValueType::Text:
      Send(ZEF_TAG_SET_ASCII, tag, const_cast<char*>(value.text.c_str()));
      return;
    default:
      throw HostError("a setting of this type cannot be set");
  }
}

// Get, Default and Choice all read through here and differ only in the message set and `hi`. A
// type of Other sends nothing and gives an empty TagValue.
TagValue TagClient::Read(uint16_t tag, ValueType type, const Reads& reads, uint16_t hi) {
  switch (type) {
    case ValueType::Long: {
      long v = 0;
      Send(reads.longCode, P1(tag, hi), &v);
      return TagValue::Long(v);
    }
    case ValueType::Rational: {
      WireRational r{0, 1};
      Send(reads.rationalCode, P1(tag, hi), &r);
      return TagValue::Rational(r.numerator, r.denominator);
    }
    case ValueType::Text:
      return TagValue::Text(Text(reads.lengthCode, reads.textCode, tag, hi));
    default:
      return TagValue();
  }
}

// `type` has to be the setting's own type, as it selects the messages that read the items. The
// flags are compared as a whole, so a combination of them stays Kind::Other with the flags kept
// for display.
TagChoice TagClient::Choice(uint16_t tag, ValueType type) {
  TagChoice choice;
  long flags = 0;
  Send(ZEF_CHOICE_GET_FLAGS, tag, &flags);
  choice.flags = static_cast<uint32_t>(flags);
  if (choice.flags == SDK_CHOICE_ANY) {
    choice.kind = TagChoice::Kind::Any;
  } else if (choice.flags == SDK_CHOICE_LIST) {
    choice.kind = TagChoice::Kind::List;
    uint16_t count = 0;
    Send(ZEF_CHOICE_GET_COUNT, tag, &count);
    // Stops before kItemStep, because that number would ask for the step of a range instead of a
    // list item.
    for (uint16_t i = 0; i < count && i < kItemStep; ++i) choice.items.push_back(Read(tag, type, kItemReads, i));
  } else if (choice.flags == SDK_CHOICE_RANGE) {
    choice.kind = TagChoice::Kind::Range;
    choice.minimum = Read(tag, type, kItemReads, kItemFirst);
    choice.maximum = Read(tag, type, kItemReads, kItemLast);
    choice.step = Read(tag, type, kItemReads, kItemStep);
  }
  return choice;
}

void TagClient::SaveToFile() { Send(ZEF_TAG_SAVE_FILE, 0, nullptr); }

// Bypasses the raising Send, so the caller has to check the status returned.
long TagClient::RestoreFromFile() { return host_.Send(ZEF_TAG_RESTORE_FILE, 0, nullptr); }

}  // namespace zefhost
