#include <gtest/gtest.h>

#include "kit/lk1_ops.h"
#include "support/temp_root.h"

namespace {

using kittest::Attach;
using kittest::Detach;
using kittest::Translated;

// What the runtime loaded for its users lives until the last of them
// detaches, which shows whether attaches and detaches are counted.
class AttachTest : public zeftest::RootTest {
 protected:
  void Load() {
    root_.WriteFile("Drivers/ATTACH.loc", "Cancel\tAbbrechen\n");
    kittest::LoadLocalisation()("C:\\Drivers\\ATTACH.loc");
  }
  bool Loaded() { return Translated("Cancel") == "Abbrechen"; }
};

TEST_F(AttachTest, LocalisationStaysUntilTheLastDetach) {
  Attach()();
  Attach()();
  Load();
  Detach()();
  EXPECT_TRUE(Loaded());
  Detach()();
  EXPECT_FALSE(Loaded());
}

TEST_F(AttachTest, DetachWithoutAttachChangesNothing) {
  Load();
  Detach()();
  Detach()();
  EXPECT_TRUE(Loaded());
  // The count did not go below zero: one attach and one detach end it.
  Attach()();
  Detach()();
  EXPECT_FALSE(Loaded());
}

}  // namespace
