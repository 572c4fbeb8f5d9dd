// BSTR and VARIANT: the layouts and conversions the module relies on.
#include <gtest/gtest.h>

#include <cstring>

#include "com_fixture.h"

namespace {

using zeftest::Bstr;

// Builds Windows automation values by hand and compares the platform's answers with fixed results.
// The conversion tests share one path: initialise two VARIANTs, fill the source, convert into the
// other, read the result according to its type tag, then clear that result. The sources are left
// uncleared because they only borrow what they point to, a string owned by a Bstr or an object on
// the stack.
TEST(ComBstr, CarriesItsByteCountBeforeTheText) {
  const Bstr text("Deskew");
  uint32_t bytes = 0;
  // The length sits in the four bytes before the pointer and counts bytes, not characters: 6
  // letters of 2 bytes give 12, without the terminator.
  std::memcpy(&bytes, reinterpret_cast<const uint8_t*>(text.get()) - 4, 4);
  EXPECT_EQ(bytes, 12u);
  EXPECT_EQ(SysStringLen(text.get()), 6u);
  EXPECT_EQ(text.get()[6], 0);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
}

TEST(ComVariant, ChangesTypeAsTheModuleAsks) {
  struct Case {
    const char* what;
    VARTYPE from;
    long number;
    const char* text;
    VARTYPE to;
    HRESULT expected;
    long asNumber;
    const char* asText;
  };
  const Case cases[] = {
      {"number to text", VT_I4, -42, nullptr, VT_BSTR, S_OK, 0, "-42"},
      {"text to text", VT_BSTR, 0, "T", VT_BSTR, S_OK, 0, "T"},
      {"text to number", VT_BSTR, 0, "17", VT_I4, S_OK, 17, nullptr},
      {"no number", VT_BSTR, 0, "1x", VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
      {"text to object", VT_BSTR, 0, "T", VT_UNKNOWN, DISP_E_TYPEMISMATCH, 0, nullptr},
      {"empty to text", VT_EMPTY, 0, nullptr, VT_BSTR, DISP_E_TYPEMISMATCH, 0, nullptr},
  };
  for (const Case& c : cases) {
    VARIANT source, out;
    VariantInit(&source);
    VariantInit(&out);
    source.vt = c.from;
    if (c.from == VT_I4) source.lVal = c.number;
    // Declared inside the loop so that the string outlives the conversion that reads it through
    // source.
    const Bstr text(c.text ? c.text : "");
    if (c.from == VT_BSTR) source.bstrVal = text.get();
    EXPECT_EQ(VariantChangeType(&out, &source, 0, c.to), c.expected) << c.what;
    if (c.expected == S_OK) {
      // Stops here on a wrong tag, since the tag decides which member of the union may be read.
      ASSERT_EQ(out.vt, c.to) << c.what;
      if (c.to == VT_I4) {
        EXPECT_EQ(out.lVal, c.asNumber) << c.what;
      }
      if (c.to == VT_BSTR) {
        ASSERT_EQ(SysStringLen(out.bstrVal), std::strlen(c.asText)) << c.what;
        EXPECT_TRUE(std::equal(c.asText, c.asText + std::strlen(c.asText), out.bstrVal)) << c.what;
      }
    }
    VariantClear(&out);
  }
}

TEST(ComVariant, ObjectConversionHoldsAReferenceOfItsOwn) {
  ZEF_COM_INTERFACES_BEGIN
  struct Counted : IUnknown {
    // Starts at 1 for the local itself; Release only counts down and deletes nothing, so the
    // object may live on the stack.
    ULONG count = 1;
    HRESULT WINAPI QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG WINAPI AddRef() override { return ++count; }
    ULONG WINAPI Release() override { return --count; }
  } object;
  ZEF_COM_INTERFACES_END
  VARIANT source, out;
  VariantInit(&source);
  VariantInit(&out);
  source.vt = VT_UNKNOWN;
  source.punkVal = &object;
  ASSERT_EQ(VariantChangeType(&out, &source, 0, VT_UNKNOWN), S_OK);
  EXPECT_EQ(object.count, 2u);
  VariantClear(&out);
  // Clearing gives back the one reference the conversion took, 2 down to 1.
  EXPECT_EQ(object.count, 1u);
  EXPECT_EQ(out.vt, VT_EMPTY);
}

}  // namespace
