// The image-processing dialog as the driver runs it for the configuration
// run: cancelled until the user interface has the dialog.
#include "framework/sdkdrvr.h"

long SDKDriverBaseC::RunIPDialog(IImageFilterChain&, HWND, long, uint32_t, uint8_t) { return SDK_ERR_CANCELLED; }
