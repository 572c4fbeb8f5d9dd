// The settings commands and how they show values and choices.
#include "host/tagcommands.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>

#include "host/lengths.h"
#include "host/tagnames.h"

namespace zefhost {

namespace {

// A list longer than this is cut in the listing; "choices" shows it whole.
constexpr size_t kListedItems = 8;
// A decimal rational keeps at most this many digits after the point, so
// that its denominator stays within the module's limit.
constexpr size_t kMaxFractionDigits = 6;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Rationals are shown as stored, not reduced: 827/100 stays "827/100", while 300/1 becomes "300".
// Texts are quoted without escaping; JSON output uses JsonString for that.
std::string Shown(const TagValue& v) {
  switch (v.type) {
    case ValueType::Long:
      return std::to_string(v.number);
    case ValueType::Rational:
      if (v.denominator == 1) return std::to_string(v.numerator);
      return std::to_string(v.numerator) + "/" + std::to_string(v.denominator);
    case ValueType::Text:
      return Quoted(v.text);
    default:
      return "?";
  }
}

const char* TypeName(ValueType type) {
  switch (type) {
    case ValueType::Long:
      return "long";
    case ValueType::Rational:
      return "rational";
    case ValueType::Text:
      return "text";
    default:
      return "other";
  }
}

std::string NameOf(uint16_t number) {
  const char* name = TagName(number);
  return name ? name : "";
}

// "Name (number)", or the number alone for a setting the host cannot name.
std::string Title(uint16_t number) {
  const char* name = TagName(number);
  return name ? std::string(name) + " (" + std::to_string(number) + ")" : std::to_string(number);
}

// With `most` at 8, a list of 8 items is shown whole and a list of 10 shows its first 8, then "...
// (10 items)".
std::string ItemsText(const std::vector<TagValue>& items, size_t most) {
  std::string text;
  for (size_t i = 0; i < items.size() && i < most; ++i) text += (i ? ", " : "") + Shown(items[i]);
  if (items.size() > most) text += ", ... (" + std::to_string(items.size()) + " items)";
  return text;
}

std::string RangeText(const TagChoice& c) {
  // The field tested depends on the type: a long leaves the numerator at its initial 0, so testing
  // that alone would report "any step" for every long range.
  const bool anyStep = (c.step.type == ValueType::Long ? c.step.number : c.step.numerator) == 0;
  return Shown(c.minimum) + " to " + Shown(c.maximum) + (anyStep ? ", any step" : " step " + Shown(c.step));
}

std::string ChoiceText(const TagChoice& c) {
  switch (c.kind) {
    case TagChoice::Kind::Any:
      return "any";
    case TagChoice::Kind::List:
      return "list: " + ItemsText(c.items, kListedItems);
    case TagChoice::Kind::Range:
      return "range: " + RangeText(c);
    default: {
      char flags[32];
      snprintf(flags, sizeof flags, "flags 0x%X", static_cast<unsigned>(c.flags));
      return flags;
    }
  }
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, a byte of 0x80 or more is negative and would pass for a control
    // character without this conversion.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escape[8];
      snprintf(escape, sizeof escape, "\\u%04x", u);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string JsonValue(const TagValue& v) {
  switch (v.type) {
    case ValueType::Long:
      return std::to_string(v.number);
    case ValueType::Rational:
      // JSON has no rational number, so these are strings even when whole: 300/1 is "300" in
      // quotes. A reader thus meets one JSON type for each setting type.
      return JsonString(Shown(v));
    case ValueType::Text:
      return JsonString(v.text);
    default:
      return "null";
  }
}

std::string JsonChoice(const TagChoice& c) {
  switch (c.kind) {
    case TagChoice::Kind::Any:
      return "{\"kind\": \"any\"}";
    case TagChoice::Kind::List: {
      std::string items;
      // Lists are written whole here; only the table cuts them.
      for (size_t i = 0; i < c.items.size(); ++i) items += (i ? ", " : "") + JsonValue(c.items[i]);
      return "{\"kind\": \"list\", \"items\": [" + items + "]}";
    }
    case TagChoice::Kind::Range:
      return "{\"kind\": \"range\", \"minimum\": " + JsonValue(c.minimum) + ", \"maximum\": " +
             JsonValue(c.maximum) + ", \"step\": " + JsonValue(c.step) + "}";
    default:
      return "{\"kind\": \"other\", \"flags\": " + std::to_string(c.flags) + "}";
  }
}

struct Row {
  uint16_t number;
  ValueType type;
  TagValue value;
  TagChoice choice;
};

void PrintTable(const std::vector<Row>& rows, std::ostream& out) {
  // The headings are the first line of cells, so they count towards the column widths and front()
  // exists even with no rows.
  std::vector<std::vector<std::string>> cells{{"NUMBER", "NAME", "TYPE", "VALUE", "CHOICE"}};
  for (const Row& r : rows)
    cells.push_back({std::to_string(r.number), NameOf(r.number), TypeName(r.type), Shown(r.value), ChoiceText(r.choice)});
  std::vector<size_t> widths(cells.front().size(), 0);
  for (const auto& line : cells)
    for (size_t c = 0; c < line.size(); ++c) widths[c] = std::max(widths[c], line[c].size());
  for (const auto& line : cells) {
    std::string text;
    for (size_t c = 0; c < line.size(); ++c) {
      text += line[c];
      // Pads to the widest cell plus two spaces; the difference cannot go below zero because
      // widths holds the maximum. The last column gets no padding, which keeps blanks off the line
      // ends.
      if (c + 1 < line.size()) text += std::string(widths[c] - line[c].size() + 2, ' ');
    }
    out << text << "\n";
  }
}

void PrintJson(const std::vector<Row>& rows, std::ostream& out) {
  out << "{\"tags\": [";
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    // A setting without a known name is null in JSON, where the table leaves the cell empty.
    const char* name = TagName(r.number);
    out << (i ? ",\n  " : "\n  ") << "{\"number\": " << r.number << ", \"name\": "
        << (name ? JsonString(name) : "null") << ", \"type\": \"" << TypeName(r.type)
        << "\", \"value\": " << JsonValue(r.value) << ", \"choice\": " << JsonChoice(r.choice) << "}";
  }
  // No rows give {"tags": []} on one line; otherwise the closing bracket goes on a line of its
  // own.
  out << (rows.empty() ? "]}\n" : "\n]}\n");
}

// Reads a decimal or "0x" number that fits 32 signed bits: "0x1F" gives 31, "0x80000000" gives
// none. The sign is taken off first so that it can stand before the prefix, as in "-0x10", which
// gives -16.
std::optional<long> WholeNumber(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  int64_t n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n, base);
  // The whole text has to be used up, so "12a" is refused, and so are "+5" and a leading blank,
  // which from_chars does not accept.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (negative) n = -n;
  // The check follows the negation, done in 64 bits, so that -2147483648 is accepted while
  // 2147483648 is not.
  if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<long>(n);
}

// "n/d", "n" or a decimal "a.b" as n/d.
std::optional<TagValue> RationalValue(std::string_view text) {
  // The slash is looked for before the point, and both sides must be whole numbers: "1.5/2" is
  // refused, as is a denominator of 0.
  const size_t slash = text.find('/');
  if (slash != std::string_view::npos) {
    const auto n = WholeNumber(text.substr(0, slash));
    const auto d = WholeNumber(text.substr(slash + 1));
    if (!n || !d || *d == 0) return std::nullopt;
    return TagValue::Rational(*n, *d);
  }
  const size_t point = text.find('.');
  if (point == std::string_view::npos) {
    const auto n = WholeNumber(text);
    if (!n) return std::nullopt;
    return TagValue::Rational(*n, 1);
  }
  const std::string_view fraction = text.substr(point + 1);
  // A minus sign after the point is refused here, since ".-5" would otherwise join up to "-5" and
  // pass as a number.
  if (fraction.empty() || fraction.size() > kMaxFractionDigits || fraction.front() == '-') return std::nullopt;
  // The point is dropped and the digits are read as one number over a power of ten: "8.27" becomes
  // 827/100 and "-0.5" becomes -5/10. Keeping the sign in the text preserves it where the whole
  // part is 0. The joined digits must fit 32 bits, so "3000.000000" is refused although "3000" is
  // not.
  const std::string digits = std::string(text.substr(0, point)) + std::string(fraction);
  const auto n = WholeNumber(digits);
  if (!n) return std::nullopt;
  long d = 1;
  for (size_t i = 0; i < fraction.size(); ++i) d *= 10;
  return TagValue::Rational(*n, d);
}

}  // namespace

uint16_t ResolveTag(TagClient& tags, std::string_view name) {
  std::optional<uint16_t> number;
  const auto whole = WholeNumber(name);
  // A whole number outside 1 to 65535 leaves `number` empty and ends in the error below; it is not
  // looked up as a name.
  if (whole && *whole > 0 && *whole <= 0xFFFF)
    number = static_cast<uint16_t>(*whole);
  else if (!whole)
    number = TagNumber(name);
  if (!number) throw HostError("no setting is named " + std::string(name));
  try {
    // The type is not needed; the call only proves that the driver answers for this number. Its
    // StatusError is turned into a HostError that repeats what the user typed.
    tags.TypeOf(*number);
  } catch (const StatusError& e) {
    throw HostError("the driver has no setting " + std::string(name) + ": " + e.what());
  }
  return *number;
}

// `type` should come from TypeOf, as the result's type decides which message Set sends. A text is
// taken as it stands, even when empty.
TagValue ParseValue(ValueType type, std::string_view text) {
  switch (type) {
    case ValueType::Long:
      if (const auto v = WholeNumber(text)) return TagValue::Long(*v);
      throw HostError("not a whole number of 32 bits: " + std::string(text));
    case ValueType::Rational:
      if (const auto v = RationalValue(text)) return *v;
      throw HostError("not a rational (n/d or a decimal of at most 6 places): " + std::string(text));
    case ValueType::Text:
      return TagValue::Text(std::string(text));
    default:
      throw HostError("a setting of this type cannot be set");
  }
}

// All settings are read before anything is printed, so a message that fails leaves no partial
// listing.
void ListTags(TagClient& tags, bool json, std::ostream& out) {
  std::vector<Row> rows;
  for (const uint16_t number : tags.Numbers()) {
    const ValueType type = tags.TypeOf(number);
    rows.push_back(Row{number, type, tags.Get(number), tags.Choice(number, type)});
  }
  if (json)
    PrintJson(rows, out);
  else
    PrintTable(rows, out);
}

void GetTags(TagClient& tags, const std::vector<std::string>& names, std::ostream& out) {
  if (names.empty()) throw HostError("get needs the name or number of a setting");
  // Each setting is printed as soon as it is read, so an unknown name ends the command after the
  // lines of those before it.
  for (const std::string& name : names) {
    const uint16_t number = ResolveTag(tags, name);
    out << Title(number) << " = " << Shown(tags.Get(number)) << "\n";
  }
}

// Assignments take effect one by one. When one fails, the earlier ones stay written in the driver
// and nothing is read back.
void SetTags(TagClient& tags, const std::vector<std::string>& assignments, std::ostream& out) {
  if (assignments.empty()) throw HostError("set needs NAME=VALUE");
  std::vector<uint16_t> written;
  for (const std::string& assignment : assignments) {
    // Splits at the first equals sign, so a text value may itself contain one: "A=b=c" gives the
    // value "b=c".
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos) throw HostError("set needs NAME=VALUE, not " + assignment);
    const uint16_t number = ResolveTag(tags, std::string_view(assignment).substr(0, equals));
    const std::string_view text = std::string_view(assignment).substr(equals + 1);
    // A value recognized as a length takes precedence; otherwise the text is parsed by the
    // setting's type.
    const std::optional<TagValue> length = LengthValue(tags, number, text);
    tags.Set(number, length ? *length : ParseValue(tags.TypeOf(number), text));
    written.push_back(number);
  }
  // What the driver now answers: a value outside the choice reads as the
  // nearest one it accepts.
  for (const uint16_t number : written) out << Title(number) << " = " << Shown(tags.Get(number)) << "\n";
}

void ShowChoices(TagClient& tags, const std::string& name, std::ostream& out) {
  const uint16_t number = ResolveTag(tags, name);
  const ValueType type = tags.TypeOf(number);
  const TagChoice choice = tags.Choice(number, type);
  // Read before the switch, as each kind of choice ends its first line with the default.
  const std::string defaultText = ", default " + Shown(tags.Default(number));
  switch (choice.kind) {
    case TagChoice::Kind::List:
      out << Title(number) << ": list of " << choice.items.size() << " items" << defaultText << "\n";
      for (const TagValue& item : choice.items) out << "  " << Shown(item) << "\n";
      return;
    case TagChoice::Kind::Any:
      out << Title(number) << ": any " << TypeName(type) << defaultText << "\n";
      return;
    case TagChoice::Kind::Range:
      out << Title(number) << ": range " << RangeText(choice) << defaultText << "\n";
      return;
    default:
      out << Title(number) << ": " << ChoiceText(choice) << defaultText << "\n";
      return;
  }
}

void SaveTags(TagClient& tags, const std::vector<std::string>& assignments, std::ostream& out) {
  // SetTags refuses an empty list, so without assignments it is skipped and the current settings
  // are saved. If an assignment fails, its exception leaves before the save and the file is not
  // written.
  if (!assignments.empty()) SetTags(tags, assignments, out);
  tags.SaveToFile();
  out << "settings saved\n";
}

void RestoreTags(TagClient& tags, const std::vector<std::string>& names, std::ostream& out) {
  // The status is held back until the named settings are printed; raising it here would hide them.
  const long status = tags.RestoreFromFile();
  // What was restored is shown also when the driver refused a value.
  for (const std::string& name : names) {
    const uint16_t number = ResolveTag(tags, name);
    out << Title(number) << " = " << Shown(tags.Get(number)) << "\n";
  }
  // Raised before the closing message, so "settings restored" appears only when the driver
  // answered with status 0.
  if (status != 0) throw StatusError(status, "a saved setting was refused: " + tags.StatusText(status));
  out << "settings restored\n";
}

}  // namespace zefhost
