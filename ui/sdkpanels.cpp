// The registry of docked panels: the device names the panels of a sheet
// while it describes the sheet, and the sheet's first page takes them to
// create their windows. Host thread only.
#include <algorithm>
#include <utility>

#include "framework/sdkdrvr.h"

namespace {

// Ids count up from side * 10 + 11, so each side keeps a range of ten.
constexpr uint32_t kIdsPerSide = 10;
constexpr uint32_t kFirstId = 11;

}  // namespace

long SDKDriverBaseC::AddPanelByName(const char* name, uint32_t flags, const char* caption) {
  if (!IsStarted()) return 0;
  const uint32_t side = flags & SDK_PANEL_SIDE_MASK;
  const auto onSide = std::count_if(panels_.begin(), panels_.end(), [side](const SDKPanelC& panel) {
    return (panel.flags & SDK_PANEL_SIDE_MASK) == side;
  });
  // An eleventh panel would take an id of the next side.
  if (onSide >= static_cast<long>(kIdsPerSide)) return 0;
  const uint32_t id = side * kIdsPerSide + kFirstId + static_cast<uint32_t>(onSide);
  panels_.push_back({id, name ? name : "", caption ? caption : "", flags});
  return static_cast<long>(id);
}

std::vector<SDKPanelC> SDKDriverBaseC::TakePanels() { return std::exchange(panels_, {}); }
