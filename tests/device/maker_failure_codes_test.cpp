// What a failure of the maker's libraries is reported as: each library's
// results have codes of their own, and whatever a table does not name is
// the scanner's input/output error.
#include <gtest/gtest.h>

#include <cstdint>

#include "device/devfilter.h"

namespace {

struct Mapping {
  int32_t result;
  long kotrun;   // "IMGFLT_InitDDEBin" and "IMGFLT_CloseDDEBin"
  long process;  // the processor's Process
  long kobla;    // "DDEBinDo"
};

constexpr Mapping kMappings[] = {
    {0, 0, 0, 0},
    {1, -4500, -4500, -4523},
    {2, -4722, -4722, -4523},
    {3, -4723, -4723, -4523},
    {4, -4501, -4501, -4523},
    {5, -4724, -4523, -4523},
    {6, -4725, -4523, -4523},
    {7, -4523, -4523, -4523},
    {0x100, -4523, -4523, -4500},
    {0x103, -4523, -4523, -4726},
    {0x104, -4523, -4523, -4727},
    {0x200, -4523, -4523, -4501},
    {0x300, -4523, -4523, -4523},
    {-1, -4523, -4523, -4523},
};

TEST(MakerFailureCodesTest, EachLibraryResultHasItsCode) {
  for (const Mapping& m : kMappings) {
    SCOPED_TRACE(m.result);
    EXPECT_EQ(KotrunErrorCode(m.result), m.kotrun);
    EXPECT_EQ(KotrunProcessErrorCode(m.result), m.process);
    EXPECT_EQ(KoblaErrorCode(m.result), m.kobla);
  }
}

}  // namespace
