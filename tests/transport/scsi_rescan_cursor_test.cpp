// A bus rescan shows the wait cursor and puts back the cursor it found;
// without a manager nothing is rescanned and the cursor is left alone.
#include <gtest/gtest.h>

#include "scsi_test_bus.h"
#include "winui/cursor.h"

namespace zeftest {
namespace {

// Runs RescanBus and compares the cursor changes recorded meanwhile with the expected pair, the
// wait cursor and then the earlier one. The table varies the earlier cursor and whether the
// manager is installed; a further test does the same through the Still Image pass-through.
// TakeCursorChanges has to be called just before the rescan, so that the test's own SetCursor is
// not counted.
struct RescanCase {
  const char* what;
  bool managerInstalled;
  LPCSTR cursorBefore;  // null: no cursor shown
  bool waitShown;
};
// GoogleTest finds this by the namespace of RescanCase and prints the text for a parameter instead
// of its raw bytes.
void PrintTo(const RescanCase& c, std::ostream* out) { *out << c.what; }

class ScsiRescanCursorTest : public TransportBusTest, public ::testing::WithParamInterface<RescanCase> {
 protected:
  ScsiRescanCursorTest() {
    EXPECT_TRUE(zefwin::AttachScsiDevice({0, 3, 0}, InquiryDevice()));
    EXPECT_TRUE(zefwin::AttachScsiDevice({1, 2, 0}, InquiryDevice()));
  }
  // Keeps the cursor of one case from carrying over into the next test.
  ~ScsiRescanCursorTest() override { SetCursor(nullptr); }
};

TEST_P(ScsiRescanCursorTest, TheWaitCursorIsShownForTheRescanAndThePreviousOneComesBack) {
  const RescanCase& c = GetParam();
  zefwin::SetBuiltinLibraryInstalled("wnaspi32.dll", c.managerInstalled);
  const HCURSOR before = c.cursorBefore ? LoadCursorA(nullptr, c.cursorBefore) : nullptr;
  SetCursor(before);
  SDKScsiC scsi;
  scsi.Open(0);
  zefwin::TakeCursorChanges();
  scsi.RescanBus();
  const HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
  // Over no cursor the pair is {wait, null}: putting back "none" counts as a change too.
  EXPECT_EQ(zefwin::TakeCursorChanges(), c.waitShown ? (std::vector<HCURSOR>{wait, before}) : std::vector<HCURSOR>{});
  EXPECT_EQ(GetCursor(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Rescans, ScsiRescanCursorTest,
    ::testing::Values(RescanCase{"over the arrow", true, IDC_ARROW, true},
                      RescanCase{"over another cursor", true, IDC_HAND, true},
                      RescanCase{"over no cursor", true, nullptr, true},
                      RescanCase{"without a manager", false, IDC_ARROW, false}));

using StiRescanCursorTest = TransportBusTest;

TEST_F(StiRescanCursorTest, ThePassThroughRescansWithTheWaitCursorToo) {
  ASSERT_TRUE(zefwin::AttachScsiDevice({0, 3, 0}, InquiryDevice()));
  const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  SetCursor(arrow);
  TestStiTransport sti;
  sti.Open(0);
  zefwin::TakeCursorChanges();
  sti.RescanBus();
  EXPECT_EQ(zefwin::TakeCursorChanges(), (std::vector<HCURSOR>{LoadCursorA(nullptr, IDC_WAIT), arrow}));
  // This fixture is a plain alias without a destructor of its own to clear the cursor.
  SetCursor(nullptr);
}

}  // namespace
}  // namespace zeftest
