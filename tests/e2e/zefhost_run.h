// Runs the zefhost program as a user does and keeps what it printed.
#pragma once

#include <string>

namespace zeftest {

struct ProgramRun {
  int exitCode;        // -1 when the program did not exit normally
  std::string output;  // standard output and error together
};

// zefhost (the path the build gives as ZEF_ZEFHOST) with `args`, which the
// shell splits at blanks.
ProgramRun RunZefhost(const std::string& args);

}  // namespace zeftest
