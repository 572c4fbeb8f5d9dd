// The resource compiler: resource scripts in, one resource table out
// (win32/resource_table.h).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "rc/preprocessor.h"
#include "win32/resource_table.h"

namespace zefrc {

struct CompileResult {
  std::vector<zefwin::ResourceItem> items;
  std::set<std::string> files;  // every script, header and data file read
};

// Compiles the scripts together, as the resources of one module; throws
// ScriptError at the first fault.
CompileResult CompileScripts(const std::vector<std::string>& scripts, const PreprocessorOptions& options);

}  // namespace zefrc
