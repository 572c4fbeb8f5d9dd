// The refresh of what the open dialogs show after settings changed.
#include "framework/sdkdrvr.h"
#include "framework/sdkpreset.h"
#include "framework/sdkprofile.h"

void SDKDriverBaseC::RefreshControls(bool) {
  // The selected preset shows itself modified once the settings left it.
  if (auto* preset = dynamic_cast<SDKTagProfileNameSelectC*>(FindTagByName(SDK_PROFILE_NAME_SELECT)))
    preset->CheckModified();
}
