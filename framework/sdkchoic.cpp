// The root's answers (every item and default operation that a form does not
// support fails with -4501), item positions, and the forms that read their
// tag.
#include "include/sdkchoic.h"

#include <cstring>

#include "include/sdk.h"
#include "include/sdktags.h"

bool SDKAsciiChoiceItemC::operator==(const SDKAsciiChoiceItemC& other) const {
  return strcmp(Text(), other.Text()) == 0;
}

const char* SDKChoiceBaseC::GetText(long) const { SDKThrow(SDK_ERR_NOT_SUPPORTED); }

long SDKChoiceBaseC::GetTextLength(long) const { SDKThrow(SDK_ERR_NOT_SUPPORTED); }

long SDKChoiceBaseC::GetLong(long) const { SDKThrow(SDK_ERR_NOT_SUPPORTED); }

SDKRatC SDKChoiceBaseC::GetRat(long) const { SDKThrow(SDK_ERR_NOT_SUPPORTED); }

const char* SDKChoiceBaseC::GetDefaultText() const { SDKThrow(SDK_ERR_NOT_SUPPORTED); }

long SDKChoiceBaseC::GetDefaultLong(long) const { SDKThrow(SDK_ERR_NOT_SUPPORTED); }

SDKRatC SDKChoiceBaseC::GetDefaultRat(long) const { SDKThrow(SDK_ERR_NOT_SUPPORTED); }

long SDKChoiceBaseC::FindText(const char*, long*) const { SDKThrow(SDK_ERR_NOT_SUPPORTED); }

long SDKChoiceBaseC::ItemPosition(long i, long count) {
  if (i == SDK_ITEM_FIRST || i == -1) i = 0;
  if (i == SDK_ITEM_LAST || i == -2) i = count - 1;
  // An index from the host is checked here: no form reads past its items.
  if (i < 0 || i >= count) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  return i;
}

// The item of an any-value choice is the tag's present value 0, read through
// the tag's public access.
long SDKChoiceAnyLongC::GetLong(long) const { return tag_.GetLong(0); }

SDKRatC SDKChoiceAnyRatC::GetRat(long) const {
  SDKRatC value;
  tag_.GetRat(value, 0);
  return value;
}

const char* SDKChoiceAnyAsciiC::GetText(long) const {
  const char* text = tag_.GetAscii();
  return text ? text : "";
}

long SDKChoiceAnyAsciiC::GetTextLength(long i) const { return static_cast<long>(strlen(GetText(i))) + 1; }

long SDKChoiceOneAsciiC::GetDefaultCount() const { return static_cast<long>(strlen(value_)) + 1; }
