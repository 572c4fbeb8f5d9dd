// Runs zefhost as a user does and keeps what it printed.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace zeftest {

struct ProgramRun {
  int exitCode;
  std::string output;  // standard output and error together
};

inline ProgramRun RunZefhost(const std::string& args) {
  const std::string command = std::string(ZEF_ZEFHOST) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ProgramRun run{-1, ""};
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace zeftest
