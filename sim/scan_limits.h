// Holding a requested scan to what the model can do.
#pragma once

#include <optional>
#include <string>

#include "sim/model.h"
#include "sim/scan_settings.h"

namespace krvsim {

// Checks the scan against the model's capabilities and clips its window to
// the source's area (a window that starts outside it is refused). Returns
// the problem, or nothing when the scan can run. The window's x and width
// count main-scan pixels, its y and length sub-scan pixels.
std::optional<std::string> FitScanToModel(ScanSettings& scan, const ScannerModel& model);

}  // namespace krvsim
