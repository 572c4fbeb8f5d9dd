// Tag values as text: the value text and choice texts that the dialogs and
// the host show, and values set from text, whole numbers also by bit field.
// A text offered by a list is shown translated and stored untranslated.
#include "framework/sdktagtext.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include "framework/sdkdrvr.h"
#include "include/sdktags.h"

namespace {

enum class ValueKind { Whole, Rational, Text, Other };

constexpr const char* kBadType = "bad type";
constexpr size_t kNumberTextSize = 32;
// Of a stored text, this much is compared with the list items.
constexpr size_t kComparedTextLength = 127;
// Evenly stepped choices of more items are searched at the value's place.
constexpr long kSteppedSearchFrom = 10;
// Choices of this many items or more are not searched item by item.
constexpr long kItemSearchLimit = 10000;

ValueKind KindOf(uint32_t type) {
  switch (type) {
    case 1:
    case 3:
    case SDK_TYPE_LONG:
      return ValueKind::Whole;
    case SDK_TYPE_RATIONAL:
      return ValueKind::Rational;
    case SDK_TYPE_ASCII:
      return ValueKind::Text;
    default:
      return ValueKind::Other;
  }
}

// The bit field of `mask` (not 0) in a whole number, shifted down.
long FieldOf(long value, uint32_t mask) {
  return static_cast<long>((static_cast<uint32_t>(value) & mask) >> __builtin_ctz(mask));
}

long WithField(long value, uint32_t mask, long field) {
  const uint32_t shifted = static_cast<uint32_t>(field) << __builtin_ctz(mask);
  return static_cast<long>((static_cast<uint32_t>(value) & ~mask) | shifted);
}

// Number texts: one buffer for value texts and one for choice texts, per
// thread, as the dialogs and the host may read values on different threads.
char* ValueTextBuffer() {
  thread_local char buffer[kNumberTextSize];
  return buffer;
}

char* ChoiceTextBuffer() {
  thread_local char buffer[kNumberTextSize];
  return buffer;
}

const char* FormatLong(char* buffer, long v) {
  snprintf(buffer, kNumberTextSize, "%ld", v);
  return buffer;
}

// "n" when the rational is a whole number, else "n/d".
const char* FormatRatio(char* buffer, SDKRatC r) {
  if (r.denominator == 0) r.denominator = 1;
  if (int64_t{r.numerator} % r.denominator == 0)
    snprintf(buffer, kNumberTextSize, "%ld", static_cast<long>(int64_t{r.numerator} / r.denominator));
  else
    snprintf(buffer, kNumberTextSize, "%ld/%ld", r.numerator, r.denominator);
  return buffer;
}

const char* Translated(SDKTagBaseC& tag, const char* text) {
  const SDKResourceGuardC resources(&tag.GetDriver());
  return SDKTranslateText(text);
}

bool Equal(const char* a, const char* b) { return strcmp(a, b) == 0; }

// The first list item that holds the tag's value i; -1 when none does.
long ItemOfValue(SDKTagBaseC& tag, ValueKind kind, const SDKChoiceBaseC& choice, long i) {
  const long count = choice.GetCount();
  switch (kind) {
    case ValueKind::Whole: {
      const long v = tag.GetLong(i);
      for (long k = 0; k < count; ++k)
        if (choice.GetLong(k) == v) return k;
      return -1;
    }
    case ValueKind::Text: {
      const std::string_view stored = std::string_view(tag.GetAscii()).substr(0, kComparedTextLength);
      for (long k = 0; k < count; ++k)
        if (stored == choice.GetText(k)) return k;
      return -1;
    }
    case ValueKind::Rational: {
      SDKRatC r;
      tag.GetRat(r, i);
      for (long k = 0; k < count; ++k)
        if (choice.GetRat(k) == r) return k;
      return -1;
    }
    default:
      return -1;
  }
}

// The text of an any-value text tag's default is shown translated.
const char* ShownText(SDKTagBaseC& tag, const SDKChoiceBaseC& choice) {
  const char* text = tag.GetAscii();
  if (choice.GetKind() == SDK_CHOICE_ANY && Equal(text, choice.GetDefaultText())) return Translated(tag, text);
  return text;
}

long NumberOf(const char* text) {
  const char* p = text;
  return SDKReadDecimal(p);
}

}  // namespace

long SDKReadDecimal(const char*& p) {
  while (*p == ' ' || *p == '\t') ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int64_t n = 0;
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; *p >= '0' && *p <= '9'; ++p) n = n >= kLimit ? kLimit : n * 10 + (*p - '0');
  if (negative) return static_cast<long>(-n);
  return static_cast<long>(n >= kLimit ? kLimit - 1 : n);
}

SDKRatC SDKReadRational(const char*& p) {
  const long numerator = SDKReadDecimal(p);
  if (*p != '/') return SDKRatC(numerator, 1);
  ++p;
  return SDKRatC(numerator, SDKReadDecimal(p));
}

const char* SDKTagBaseC::GetValueText(long i, uint32_t mask) {
  const ValueKind kind = KindOf(GetType());
  if (kind == ValueKind::Other) return kBadType;
  if (mask != 0) {
    if (kind != ValueKind::Whole) return GetValueText(i, 0);
    return FormatLong(ValueTextBuffer(), FieldOf(GetLong(i), mask));
  }
  const std::unique_ptr<SDKChoiceBaseC> choice = FreshChoice();
  if (choice->GetKind() & SDK_CHOICE_LIST) {
    const long item = ItemOfValue(*this, kind, *choice, i);
    if (item >= 0) return GetChoiceText(item, 0);
  }
  switch (kind) {
    case ValueKind::Whole: {
      const long v = GetLong(i);
      if (choice->GetKind() & SDK_CHOICE_RANGE) {
        // The item at or below the value; a range of any step shows the
        // value itself.
        const long step = choice->GetLong(SDK_ITEM_STEP);
        const int64_t k = step == 0 ? -1 : (int64_t{v} - choice->GetLong(SDK_ITEM_FIRST)) / step;
        if (k >= 0 && k < choice->GetCount()) return GetChoiceText(static_cast<long>(k), 0);
      }
      return FormatLong(ValueTextBuffer(), v);
    }
    case ValueKind::Rational: {
      SDKRatC r;
      GetRat(r, i);
      return FormatRatio(ValueTextBuffer(), r);
    }
    default:
      return ShownText(*this, *choice);
  }
}

const char* SDKTagBaseC::GetChoiceText(long k, uint32_t mask) {
  const ValueKind kind = KindOf(GetType());
  if (kind == ValueKind::Other) return kBadType;
  if (mask != 0 && kind != ValueKind::Whole) return GetChoiceText(k, 0);
  const std::unique_ptr<SDKChoiceBaseC> choice = FreshChoice();
  switch (kind) {
    case ValueKind::Whole: {
      const long v = choice->GetLong(k);
      return FormatLong(ChoiceTextBuffer(), mask != 0 ? FieldOf(v, mask) : v);
    }
    case ValueKind::Rational:
      return FormatRatio(ChoiceTextBuffer(), choice->GetRat(k));
    default:
      if (choice->GetKind() == SDK_CHOICE_LIST) return Translated(*this, choice->GetText(k));
      return ShownText(*this, *choice);
  }
}

void SDKTagBaseC::SetValueText(long i, const char* text, uint32_t mask) {
  if (!text) text = "";
  const ValueKind kind = KindOf(GetType());
  if (kind == ValueKind::Other) return;
  if (mask != 0) {
    if (kind != ValueKind::Whole) {
      SetValueText(i, text, 0);
      return;
    }
    // The number is not cut to the field's width.
    SetLong(i, WithField(GetLong(i), mask, NumberOf(text)));
    return;
  }
  const std::unique_ptr<SDKChoiceBaseC> choice = FreshChoice();
  const long count = choice->GetCount();
  const auto storeItem = [&](long k) {
    if (kind == ValueKind::Whole) {
      SetLong(i, choice->GetLong(k));
    } else if (kind == ValueKind::Text) {
      SetAscii(choice->GetText(k));
    } else {
      const SDKRatC r = choice->GetRat(k);
      SetRat(i, r.numerator, r.denominator);
    }
  };
  // The text the user read maps back to its item.
  if (choice->GetKind() & SDK_CHOICE_LIST) {
    for (long k = 0; k < count; ++k) {
      if (!Equal(GetChoiceText(k, 0), text)) continue;
      storeItem(k);
      return;
    }
  }
  switch (kind) {
    case ValueKind::Rational: {
      const char* p = text;
      const SDKRatC r = SDKReadRational(p);
      SetRat(i, r.numerator, r.denominator);
      return;
    }
    case ValueKind::Text:
      if (choice->GetKind() == SDK_CHOICE_ANY &&
          Equal(text, Translated(*this, choice->GetDefaultText()))) {
        SetAscii(choice->GetDefaultText());
      } else {
        SetAscii(text);
      }
      return;
    default: {
      const long v = NumberOf(text);
      if (count > kSteppedSearchFrom) {
        // An evenly stepped choice has the value's item at its place.
        const long a = NumberOf(GetChoiceText(0, 0));
        const long b = NumberOf(GetChoiceText(1, 0));
        if (a != b) {
          const int64_t k = (int64_t{v} - a) / (int64_t{b} - a);
          if (k >= 0 && k < count && Equal(GetChoiceText(static_cast<long>(k), 0), text)) {
            storeItem(static_cast<long>(k));
            return;
          }
        }
      }
      if (count < kItemSearchLimit) {
        for (long k = 0; k < count; ++k) {
          if (!Equal(GetChoiceText(k, 0), text)) continue;
          storeItem(k);
          return;
        }
      }
      // No item has this text: the number is stored, and the validated
      // read forces it.
      SetLong(i, v);
      return;
    }
  }
}
