// A driver module of the kit's own for the programs' end-to-end runs: the
// kit with a device that needs no scanner and has every standard scan
// setting, at 300 dpi on a letter page. Its settings section is named after
// its file, "SETTINGS".
#include <memory>
#include <vector>

#include "framework/settings_driver.h"
#include "win32/module.h"

namespace {

const std::vector<SDKDefPair> kTable = {
    {1100, 1},
    {1105, 0x80},
    {5000, 1},
    {5004, 300},
    {5010, 300},
    {6000, 1},
    {6004, 300},
    {6010, 300},
    {8000, 1},
    {8004, 300},
    {8010, 300},
    {9000, 1},
    {9004, 300},
    {9010, 300},
    SDKDefText(3000, "Letter,8.5in,11in"),
    SDKDefText(3001, "Letter,8.5in,11in"),
    SDKDefText(3102, "8.5"),
    SDKDefText(3106, "14"),
};

}  // namespace

std::unique_ptr<SDKDriverBaseC> CreateDriver() { return std::make_unique<zeftest::SettingsDriver>(kTable); }

extern "C" ZEFWIN_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) SDKDriverBaseC::SetInstance(instance);
  return TRUE;
}
