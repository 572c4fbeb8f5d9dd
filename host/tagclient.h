// The host's view of a driver's settings, through the tag and choice host
// messages only: which settings are visible, their types, values, defaults
// and choices, and writing them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/modulehost.h"

namespace zefhost {

// A message that the module answered with an error status; the text is the
// module's own for the status.
class StatusError : public HostError {
 public:
  StatusError(long status, const std::string& text) : HostError(text), status_(status) {}
  long Status() const { return status_; }

 private:
  long status_;
};

// The module's text for a status, "text (status 0xXXXXXXXX)".
std::string StatusText(ModuleHost& host, long status);

enum class ValueType { Long, Rational, Text, Other };

// A value as the messages carry it: a long, a rational {numerator,
// denominator} or a text.
struct TagValue {
  ValueType type = ValueType::Other;
  long number = 0;
  long numerator = 0;
  long denominator = 1;
  std::string text;

  static TagValue Long(long v);
  static TagValue Rational(long n, long d);
  static TagValue Text(std::string t);
};

// What a choice offers: any value, the items of a list, or a range.
struct TagChoice {
  enum class Kind { Any, List, Range, Other };
  Kind kind = Kind::Other;
  uint32_t flags = 0;
  std::vector<TagValue> items;
  TagValue minimum;
  TagValue maximum;
  TagValue step;
};

class TagClient {
 public:
  explicit TagClient(ModuleHost& host) : host_(host) {}

  // The numbers of the visible settings, in the driver's order.
  std::vector<uint16_t> Numbers();
  ValueType TypeOf(uint16_t tag);
  // Value 0 of the setting, read through the message of its type.
  TagValue Get(uint16_t tag);
  // The setting's default, or its first value for a list of them.
  TagValue Default(uint16_t tag);
  // Writes value 0 through the message of the value's type.
  void Set(uint16_t tag, const TagValue& value);
  TagChoice Choice(uint16_t tag, ValueType type);
  // Every setting saved to, or restored from, the default section of the
  // settings file. The restore answers the status instead of raising it:
  // a refused value leaves the others restored.
  void SaveToFile();
  long RestoreFromFile();
  std::string StatusText(long status) { return zefhost::StatusText(host_, status); }

 private:
  // Sends a message; a non-zero answer raises StatusError.
  void Send(long code, long p1, void* p2);
  struct Reads;
  static const Reads kValueReads;
  static const Reads kDefaultReads;
  static const Reads kItemReads;

  // A text of a setting or of a choice item, sized by its length message.
  std::string Text(uint16_t lengthCode, uint16_t textCode, uint16_t tag, uint16_t hi);
  // A value of the type by the messages of `reads`; `hi` is the value
  // index or the item.
  TagValue Read(uint16_t tag, ValueType type, const Reads& reads, uint16_t hi);

  ModuleHost& host_;
};

}  // namespace zefhost
