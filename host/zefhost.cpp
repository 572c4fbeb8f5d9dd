// zefhost: the host application stand-in.
//
//   zefhost open [--module PATH]   open the driver, print its version text
//                                  and module name, close it
//
// The module defaults to KRV400.ZFN beside this program. A failure prints
// one line "zefhost: ..." on the standard error stream and exits non-zero.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/modulehost.h"
#include "include/sdk.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailed = 1;
// The module's string that names its version.
constexpr long kVersionString = -128;

struct Options {
  std::string module;
};

std::string DefaultModule() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (self.parent_path() / "KRV400.ZFN").string();
}

bool ParseOptions(const std::vector<std::string>& args, Options& options) {
  options.module = DefaultModule();
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--module" && i + 1 < args.size()) {
      options.module = args[++i];
    } else {
      fprintf(stderr, "zefhost: unknown option %s\n", args[i].c_str());
      return false;
    }
  }
  return true;
}

int Fail(const std::string& what) {
  fprintf(stderr, "zefhost: %s\n", what.c_str());
  return kExitFailed;
}

std::string ErrorText(zefhost::ModuleHost& host, long status) {
  char text[SDK_ERROR_STRING_SIZE] = "";
  host.Send(ZEF_DRV_GET_STRING, status, text);
  char line[SDK_ERROR_STRING_SIZE + 32];
  snprintf(line, sizeof line, "%s (status 0x%08lX)", text, static_cast<unsigned long>(status));
  return line;
}

int Open(const Options& options) {
  zefhost::ModuleHost host(options.module);
  const long opened = host.Open();
  if (opened != 0) {
    if (!host.IsOpen()) return Fail("the driver did not open (error " + std::to_string(opened) + ")");
    const std::string text = ErrorText(host, opened);
    host.Close();
    return Fail("the driver did not open: " + text);
  }
  char version[SDK_ERROR_STRING_SIZE] = "";
  host.Send(ZEF_DRV_GET_STRING, kVersionString, version);
  printf("%s\nmodule %s\n", version, host.ModuleName().c_str());
  const long closed = host.Close();
  return closed == 0 ? 0 : Fail("the driver did not close (error " + std::to_string(closed) + ")");
}

struct Command {
  const char* name;
  int (*run)(const Options&);
};

constexpr Command kCommands[] = {
    {"open", &Open},
};

int Usage() {
  fprintf(stderr, "usage: zefhost open [--module PATH]\n");
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::vector<std::string> args(argv + 2, argv + argc);
  for (const Command& command : kCommands) {
    if (strcmp(argv[1], command.name) != 0) continue;
    Options options;
    if (!ParseOptions(args, options)) return Usage();
    try {
      return command.run(options);
    } catch (const zefhost::HostError& e) {
      return Fail(e.what());
    }
  }
  return Usage();
}
