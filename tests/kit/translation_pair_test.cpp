/*
 * Looks up translations loaded from a tab-separated file and copies them out, which takes two
 * calls: the lookup gives a handle and a length, and the copy takes both. Each test starts from
 * the two pairs written by SetUp. The tests fix what the length counts, what happens without a
 * translation or a text, and that a handle outlasts a new load.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kit/lk1_ops.h"
#include "support/temp_root.h"

namespace {

using kittest::CopyTranslation;
using kittest::LookupTranslation;

class TranslationPairTest : public zeftest::RootTest {
 protected:
  void SetUp() override { Load("Scanner Error\tScannerfehler\nAuto\tAutomatisch\n"); }
  void TearDown() override {
    kittest::Attach()();
    kittest::Detach()();
  }
  void Load(const std::string& contents) {
    root_.WriteFile("Drivers/PAIR.loc", contents);
    kittest::LoadLocalisation()("C:\\Drivers\\PAIR.loc");
  }
};

TEST_F(TranslationPairTest, LengthIsTheTranslationsByteCountWithTerminator) {
  long length = -1;
  void* handle = LookupTranslation()("Scanner Error", &length);
  ASSERT_NE(handle, nullptr);
  // 13 characters and the terminator make 14.
  EXPECT_EQ(length, static_cast<long>(std::strlen("Scannerfehler") + 1));
  char buffer[64];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(CopyTranslation()(buffer, handle, length), buffer);
  EXPECT_STREQ(buffer, "Scannerfehler");
  // The buffer was filled with x, so a byte written past the terminator would show.
  EXPECT_EQ(buffer[length], 'x');
}

TEST_F(TranslationPairTest, LengthIsSetForATextWithoutTranslation) {
  long length = -1;
  EXPECT_EQ(LookupTranslation()("No Devices Found", &length), nullptr);
  // Without a translation the length is that of the text itself, here 16 + 1.
  EXPECT_EQ(length, static_cast<long>(std::strlen("No Devices Found") + 1));
}

TEST_F(TranslationPairTest, EmptyTextHasLengthOne) {
  long length = -1;
  EXPECT_EQ(LookupTranslation()("", &length), nullptr);
  EXPECT_EQ(length, 1);
}

TEST_F(TranslationPairTest, NullTextHasNoTranslationAndLengthZero) {
  long length = -1;
  EXPECT_EQ(LookupTranslation()(nullptr, &length), nullptr);
  EXPECT_EQ(length, 0);
}

TEST_F(TranslationPairTest, CopyShorterThanTheTranslationEndsInsideTheLength) {
  long length = 0;
  void* handle = LookupTranslation()("Auto", &length);
  char buffer[16];
  std::memset(buffer, 'x', sizeof buffer);
  CopyTranslation()(buffer, handle, 5);
  // The terminator counts in the length: of Automatisch, 5 bytes leave four characters and a zero.
  EXPECT_STREQ(buffer, "Auto");
  EXPECT_EQ(buffer[5], 'x');
}

TEST_F(TranslationPairTest, CopyWithoutHandleLeavesTheDestination) {
  char buffer[8] = "keep";
  EXPECT_EQ(CopyTranslation()(buffer, nullptr, 8), buffer);
  EXPECT_STREQ(buffer, "keep");
}

TEST_F(TranslationPairTest, HandleStaysValidWhenTheFileIsLoadedAgain) {
  long length = 0;
  void* handle = LookupTranslation()("Auto", &length);
  // Replaces the same file, so the old handle must keep its own text while new lookups find the
  // new one.
  Load("Auto\tAuto-Modus\n");
  char buffer[32];
  CopyTranslation()(buffer, handle, length);
  EXPECT_STREQ(buffer, "Automatisch");
  EXPECT_EQ(kittest::Translated("Auto"), "Auto-Modus");
}

}  // namespace
