// zefhost: the host application stand-in.
//
//   zefhost open [--module PATH]   open the driver, print its version text
//                                  and module name, close it
//   zefhost errors CODE... [--module PATH]
//                                  print the driver's text of each error
//                                  code: a decimal code such as -4401 or a
//                                  status word such as 0xEE6C0007
//
// The module defaults to KRV400.ZFN beside this program. A failure prints
// one line "zefhost: ..." on the standard error stream and exits non-zero.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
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
  std::vector<std::string> operands;  // the words that are not options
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
    } else if (args[i].rfind("--", 0) != 0) {
      options.operands.push_back(args[i]);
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

int Usage();

int Open(const Options& options) {
  if (!options.operands.empty()) return Usage();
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

// An error code as a 32-bit word: a decimal number from -2147483648 to
// 4294967295, or "0x" and a hex number up to FFFFFFFF.
std::optional<long> ParseCode(const std::string& word) {
  const bool hex = word.rfind("0x", 0) == 0 || word.rfind("0X", 0) == 0;
  const char* digits = word.c_str() + (hex ? 2 : 0);
  if (*digits == '\0' || (hex && !isxdigit(static_cast<unsigned char>(*digits)))) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long long value = strtoll(digits, &end, hex ? 16 : 10);
  if (errno != 0 || *end != '\0' || value < INT32_MIN || value > UINT32_MAX) return std::nullopt;
  return static_cast<long>(static_cast<uint32_t>(value));
}

// Opens the driver and asks it for the text of each code.
int Errors(const Options& options) {
  if (options.operands.empty()) return Usage();
  std::vector<long> codes;
  for (const std::string& word : options.operands) {
    const std::optional<long> code = ParseCode(word);
    if (!code) {
      fprintf(stderr, "zefhost: %s is not an error code\n", word.c_str());
      return kExitUsage;
    }
    codes.push_back(*code);
  }
  zefhost::ModuleHost host(options.module);
  const long opened = host.Open();
  if (opened != 0) return Fail("the driver did not open (error " + std::to_string(opened) + ")");
  for (size_t i = 0; i < codes.size(); ++i) {
    char text[SDK_ERROR_STRING_SIZE] = "";
    host.Send(ZEF_DRV_GET_STRING, codes[i], text);
    printf("%s: %s\n", options.operands[i].c_str(), text[0] ? text : "(no text)");
  }
  const long closed = host.Close();
  return closed == 0 ? 0 : Fail("the driver did not close (error " + std::to_string(closed) + ")");
}

struct Command {
  const char* name;
  int (*run)(const Options&);
};

constexpr Command kCommands[] = {
    {"open", &Open},
    {"errors", &Errors},
};

int Usage() {
  fprintf(stderr,
          "usage: zefhost open [--module PATH]\n"
          "       zefhost errors CODE... [--module PATH]\n");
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
