/*
 * Joins the arguments into one shell command, reads its pipe to the end before pclose collects the
 * wait status, and returns -1 with empty output if popen fails.
 */
#include "zefhost_run.h"

#include <sys/wait.h>

#include <cstdio>

namespace zeftest {

ProgramRun RunZefhost(const std::string& args) {
  const std::string command = std::string(ZEF_ZEFHOST) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ProgramRun run{-1, ""};
  if (!pipe) return run;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace zeftest
