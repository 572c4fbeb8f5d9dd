#include <gtest/gtest.h>

#include "kit/lk1_ops.h"

namespace {

using kittest::Op;

// The image operations come with the image pipeline; until then they must
// fail, and hand out no handle, so that callers take their failure paths.
TEST(NotYetBuilt, ImageModulesAndObjectsFailWithoutHandles) {
  LkModuleRecord record{reinterpret_cast<LkEntryFunc>(1), 2, reinterpret_cast<void*>(3), 4};
  EXPECT_EQ(Op<decltype(LkOpenModule)>(29)(nullptr, "FROMZEFM", &record, 0), -4501);
  EXPECT_EQ(record.entry, nullptr);
  EXPECT_EQ(record.context, nullptr);

  void* handle = &record;
  EXPECT_EQ(Op<decltype(LkCreateImage)>(310)(&handle), -4501);
  EXPECT_EQ(handle, nullptr);
  handle = &record;
  EXPECT_EQ(Op<decltype(LkCreateView)>(320)(&handle, 1), -4501);
  EXPECT_EQ(handle, nullptr);
  handle = &record;
  EXPECT_EQ(Op<decltype(LkOpenReader)>(88)(&record, &handle), -4501);
  EXPECT_EQ(handle, nullptr);
}

TEST(NotYetBuilt, ReaderFailsWithItsCodeInTheHighHalf) {
  char buffer[8192];
  const long result = Op<decltype(LkRead)>(89)(nullptr, buffer, 8192, 42);
  EXPECT_LT(result, 0);
  EXPECT_EQ(static_cast<short>(static_cast<unsigned long>(result) >> 16), -4501);
}

}  // namespace
