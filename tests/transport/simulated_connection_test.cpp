// Shift and Control held together: every walk of the SCSI transport and of
// the Still Image pass-through offers the simulated connection first, once
// per reset, and a manager without adapters stays loaded.
#include <gtest/gtest.h>

#include <vector>

#include "scsi_test_bus.h"
#include "winui/keyboard.h"

namespace zeftest {
namespace {

// Runs enumerations with different keys held down and compares the names and descriptions they
// give. The fixture puts one scanner at 0:3:0, which the SCSI walk lists as "SCSI 3"; a case may
// add a Still Image device as well. Key state and the simulated bus lie outside the transports, so
// keys are set before the step that should see them and released afterwards. The parameterised
// cases check complete listings, and the single tests follow the steps of one walk, the state flag
// and the loading of the manager.
const std::pair<std::string, std::string> kSimulated{"None", "Simulated Connection"};
const Listing kScsiListing{{"SCSI 3", kScannerDescription}};

class SimulatedConnectionTest : public TransportBusTest {
 protected:
  SimulatedConnectionTest() { EXPECT_TRUE(zefwin::AttachScsiDevice({0, 3, 0}, InquiryDevice())); }
  // Key state outlives the fixture, so keys left down would make the next test's walks offer the
  // extra entry.
  ~SimulatedConnectionTest() override { zefwin::ReleaseAllKeys(); }

  // Only presses keys and never lets others go, so a second call adds to the keys already down.
  static void Hold(const std::vector<int>& keys) {
    for (const int key : keys) zefwin::SetKeyDown(key, true);
  }
  static void HoldShiftAndControl() { Hold({VK_SHIFT, VK_CONTROL}); }
  // A Still Image device of the scanner family at 0:5:0.
  static void AddStillImageScanner() {
    EXPECT_TRUE(zefwin::AttachScsiDevice({0, 5, 0}, InquiryDevice()));
    // The last four characters of the internal name, 0007, form the listed name "STI - 0007".
    EXPECT_TRUE(zefwin::ShowAsStillImage({0, 5, 0}, FamilyIdentity(u"ZEFSTI\\0007")));
  }
};

struct KeysCase {
  const char* what;
  std::vector<int> held;
  bool offered;
};
// GoogleTest finds this by its name and signature and prints the case's text in place of its raw
// bytes.
void PrintTo(const KeysCase& c, std::ostream* out) { *out << c.what; }

class SimulatedConnectionKeysTest : public SimulatedConnectionTest, public ::testing::WithParamInterface<KeysCase> {
 protected:
  // The listing with the simulated connection in front when the case offers it.
  static Listing Expected(const Listing& devices) {
    Listing listing;
    if (GetParam().offered) listing.push_back(kSimulated);
    listing.insert(listing.end(), devices.begin(), devices.end());
    return listing;
  }
};

TEST_P(SimulatedConnectionKeysTest, TheScsiWalkOffersItFirstOncePerReset) {
  // Keys go down before Open, because Open already depends on them when no adapter is present and
  // the walk reads them later.
  Hold(GetParam().held);
  SDKScsiC scsi;
  scsi.Open(0);
  EXPECT_EQ(Enumerate(scsi), Expected(kScsiListing)) << GetParam().what;
  EXPECT_EQ(Enumerate(scsi), Expected(kScsiListing)) << GetParam().what << ": again after a new reset";
}

TEST_P(SimulatedConnectionKeysTest, TheStillImageWalkOffersItFirstOncePerReset) {
  Hold(GetParam().held);
  AddStillImageScanner();
  TestStiTransport sti;
  sti.Open(0);
  const Listing stillImage{{"STI - 0007", ""}};
  EXPECT_EQ(Enumerate(sti), Expected(stillImage)) << GetParam().what;
  EXPECT_EQ(Enumerate(sti), Expected(stillImage)) << GetParam().what << ": again after a new reset";
}

TEST_P(SimulatedConnectionKeysTest, TheScsiWalkOfThePassThroughDoesNotOfferItASecondTime) {
  Hold(GetParam().held);
  TestStiTransport sti;
  sti.Open(0);
  // With no Still Image device the pass-through goes on to the SCSI walk, which offers the entry
  // too when it runs alone. The exact listing would show a second copy.
  EXPECT_EQ(Enumerate(sti), Expected(kScsiListing)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Keys, SimulatedConnectionKeysTest,
                         ::testing::Values(KeysCase{"Shift and Control", {VK_SHIFT, VK_CONTROL}, true},
                                           KeysCase{"Shift, Control and Alt", {VK_SHIFT, VK_CONTROL, VK_MENU}, true},
                                           KeysCase{"Shift alone", {VK_SHIFT}, false},
                                           KeysCase{"Control alone", {VK_CONTROL}, false},
                                           KeysCase{"no key", {}, false}));

TEST_F(SimulatedConnectionTest, TheKeysCountAtTheFirstStepAndTheEntryLeavesNoDeviceSelected) {
  SDKScsiC scsi;
  scsi.Open(0);
  scsi.EnumReset();
  // The reset has already happened with no key down, so the entry can appear only if the keys are
  // read in the first EnumNext.
  HoldShiftAndControl();
  std::string name;
  std::string description;
  ASSERT_TRUE(scsi.EnumNext(&name, &description));
  EXPECT_EQ(std::make_pair(name, description), kSimulated);
  EXPECT_EQ(scsi.GetStateFlag(), 1) << "the simulated connection reaches no device";
  // Letting the keys go in the middle of the walk does not end it: the next step goes on to the
  // real device, and the state flag falls from 1 to 0.
  zefwin::ReleaseAllKeys();
  ASSERT_TRUE(scsi.EnumNext(&name, &description));
  EXPECT_EQ(name, "SCSI 3");
  EXPECT_EQ(scsi.GetStateFlag(), 0);
}

TEST_F(SimulatedConnectionTest, TheEntryIsOfferedAlsoWithoutPlacesForTheTexts) {
  HoldShiftAndControl();
  SDKScsiC scsi;
  scsi.Open(0);
  TestStiTransport sti;
  sti.Open(0);
  // The casts give both elements the same type, which a braced list in a range-for needs to deduce
  // its element type.
  for (SDKDevC* dev : {static_cast<SDKDevC*>(&scsi), static_cast<SDKDevC*>(&sti)}) {
    dev->EnumReset();
    // A step without places for the texts still uses up the entry; otherwise the following step
    // would name it again.
    EXPECT_TRUE(dev->EnumNext(nullptr, nullptr));
    std::string name;
    ASSERT_TRUE(dev->EnumNext(&name, nullptr));
    EXPECT_EQ(name, "SCSI 3") << "the first step was taken by the simulated connection";
  }
}

TEST_F(SimulatedConnectionTest, AManagerWithoutAdaptersStaysLoadedOnlyWhileShiftAndControlAreHeld) {
  // The fixture's scanner is the only device on the bus, and without it the manager has no adapter
  // to report.
  ASSERT_TRUE(zefwin::DetachScsiDevice({0, 3, 0}));
  struct Case {
    const char* what;
    std::vector<int> held;
    bool loaded;
  } cases[] = {{"Shift and Control", {VK_SHIFT, VK_CONTROL}, true},
               {"Shift alone", {VK_SHIFT}, false},
               {"no key", {}, false}};
  for (const Case& c : cases) {
    Hold(c.held);
    SDKScsiC scsi;
    scsi.Open(0);
    // The manager's version is read only while it is loaded.
    EXPECT_EQ(scsi.GetAspiVersion() != 0, c.loaded) << c.what;
    EXPECT_EQ(scsi.GetAdapterCount(), 0) << c.what;
    // Being loaded is not enough to list a device: with no adapters the walk gives the simulated
    // entry alone, or nothing.
    EXPECT_EQ(Enumerate(scsi), c.loaded ? Listing{kSimulated} : Listing{}) << c.what;
    // Hold never releases keys, so without this Control from the first case would still be down in
    // "Shift alone".
    zefwin::ReleaseAllKeys();
  }
}

}  // namespace
}  // namespace zeftest
