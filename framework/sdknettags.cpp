// The network configuration settings' rules. Host thread only.
#include "framework/sdknettags.h"

#include <string>

#include "framework/sdkdevlist.h"
#include "framework/sdkdrvr.h"
#include "framework/sdkkit.h"
#include "transport/sdkcitrixserver.h"

namespace {

// A switch is found by this number or by its name; the other rules in this file go through the
// name.
constexpr uint16_t kDisableNetworkingTag = 5834;
constexpr const char* kNone = "None";
constexpr long kPolicyUserChooses = 0;
constexpr long kPolicyAlwaysAllowed = 1;

const SDKLongC kOffOn[] = {0, 1};
const SDKLongC kOff[] = {0};
const SDKLongC kOn[] = {1};

bool InCitrixSession() { return CCitrixServer::IsICASession(); }

struct ListNames {
  const char* enabler;
  const char* list;
};

// Any value other than Network and Local gets the Shared pair, so a new list needs its own case
// here.
ListNames NamesOf(SDKTagNetworkSelectedC::List list) {
  switch (list) {
    case SDKTagNetworkSelectedC::List::Network:
      return {"NetworkNetworkSelected", "NetworkNetworkConfig"};
    case SDKTagNetworkSelectedC::List::Local:
      return {"NetworkLocalSelected", "NetworkLocalConfig"};
    default:
      return {"NetworkSharedSelected", "NetworkSharedConfig"};
  }
}

// Value 0 of a tag, or `absent` when the driver has no tag of that name.
long ValueOf(SDKDriverBaseC& driver, const char* name, long absent) {
  SDKTagBaseC* tag = driver.FindTagByName(name);
  return tag ? tag->GetLong(0) : absent;
}

}  // namespace

const char* SDKTagNetworkSelectedC::GetName() { return NamesOf(list_).enabler; }

// Works on the text that the list's setting holds at the moment of the call. A driver without that
// setting counts as having nothing selected, which turns the enabler off.
bool SDKTagNetworkSelectedC::IsEnabled() {
  SDKDriverBaseC& driver = GetDriver();
  SDKTagBaseC* config = driver.FindTagByName(NamesOf(list_).list);
  const std::string selected = config ? config->GetAscii() : "";
  if (selected.empty()) return false;
  // The network and shared lists are compared with the literal "None", case included; only the
  // local list goes on to the translated texts.
  if (list_ != List::Local) return selected != kNone;
  // Has to outlive both translations in the next statement.
  const SDKResourceGuardC resources(&driver);
  return selected != SDKTranslate(kNone) && selected != SDKTranslate(SDK_NO_DEVICES_FOUND);
}

std::unique_ptr<SDKChoiceBaseC> SDKTagNetworkSelectedC::CreateOwnChoice() {
  return std::make_unique<SDKChoiceListLongC>(kOffOn, 0, GetValueLists());
}

uint16_t SDKTagNetworkDisableNetworkingC::GetNumber() { return kDisableNetworkingTag; }

std::unique_ptr<SDKChoiceBaseC> SDKTagNetworkDisableNetworkingC::CreateOwnChoice() {
  // Policy 0 offers both values and policy 1 only 0. Every other number ends in the last case, so
  // an unknown policy refuses networking.
  switch (GetDriver().GetNetworkingPolicy()) {
    case kPolicyUserChooses:
      return std::make_unique<SDKChoiceListLongC>(kOffOn, 0, GetValueLists());
    case kPolicyAlwaysAllowed:
      return std::make_unique<SDKChoiceListLongC>(kOff, 0, GetValueLists());
    default:
      return std::make_unique<SDKChoiceListLongC>(kOn, 1, GetValueLists());
  }
}

bool SDKTagNetworkDisableNetworkingDialogC::IsEnabled() {
  // A driver without the switch reads as 0, which leaves the controls enabled.
  return ValueOf(GetDriver(), "NetworkDisableNetworking", 0) == 0;
}

std::unique_ptr<SDKChoiceBaseC> SDKTagNetworkDisableNetworkingDialogC::CreateOwnChoice() {
  return std::make_unique<SDKChoiceListLongC>(kOff, 0, GetValueLists());
}

bool SDKTagNotUsingCitrixC::IsEnabled() {
  // The session is queried only when "SupportsCitrix" is non-zero. A missing tag reads as 0, so
  // the result is then enabled.
  return !(ValueOf(GetDriver(), "SupportsCitrix", 0) != 0 && InCitrixSession());
}

std::unique_ptr<SDKChoiceBaseC> SDKTagNotUsingCitrixC::CreateOwnChoice() {
  // The choice holds 1 alone; the 0 read in a Citrix session comes from GetDisabledValue.
  return std::make_unique<SDKChoiceListLongC>(kOn, 1, GetValueLists());
}
