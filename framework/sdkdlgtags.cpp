// The dialog switches and the legal notice.
#include "framework/sdkdlgtags.h"

#include <span>
#include <string>

#include "framework/sdkdrvr.h"
#include "win32/resource.h"

namespace {

// Decides what two dialog switches and the legal notice offer as choices. Each switch is settled
// when its tag is initialised and then offers a single value, 1 if its dialog is there and 0 if
// not.
constexpr long kMoreSettingsKind = 1;

}  // namespace

const char* const SDK_COPYRIGHT_NOTICE =
    "TOVAK and the names KR-2400, KR-3400 and KR-4400 are trademarks of TOVAK. Other names may be trademarks "
    "of their owners.\r\n\r\n"
    "Copyright TOVAK. All rights reserved. This driver may be used with the scanners it was made for; it may "
    "not be copied, changed or passed on without TOVAK's written permission.";

std::unique_ptr<SDKChoiceBaseC> SDKTagOfferC::CreateOwnChoice() {
  return std::make_unique<SDKChoiceOneLongC>(offered_ ? 1 : 0);
}

void SDKTagMoreSettingsC::Init() {
  SDKTagOfferC::Init();
  std::string pages(SDK_DIALOG_PAGES_SIZE, '\0');
  uint8_t isSheet = 0;
  uint32_t flags = 0;
  GetDriver().GetDialogPages(kMoreSettingsKind, pages.data(), &isSheet, &flags);
  // The buffer starts out filled with zeros, so a call that writes no pages leaves the switch at
  // 0.
  SetOffered(pages[0] != '\0');
}

void SDKTagExtendedDialogC::Init() {
  SDKTagOfferC::Init();
  SetOffered(FindResourceExA(SDKDriverBaseC::GetInstance(), RT_DIALOG, SDK_EXTENDED_DIALOG,
                             SDK_EXTENDED_DIALOG_LANGUAGE) != nullptr);
}

std::unique_ptr<SDKChoiceBaseC> SDKTagCopyrightInfoC::CreateOwnChoice() {
  // Static because the choice receives a span over this item, which must not die with the call.
  static const SDKAsciiChoiceItemC notice(SDK_COPYRIGHT_NOTICE, 0, 0);
  return std::make_unique<SDKChoiceListAsciiC>(std::span(&notice, 1), notice, GetValueLists());
}
