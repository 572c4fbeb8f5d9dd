// zefhost: the host application stand-in.
//
//   zefhost open [--module PATH]   open the driver, print its version text
//                                  and module name; when its settings file
//                                  names a device, start the driver, which
//                                  opens that device, and print the
//                                  scanner's name; close it
//   zefhost tags [--json]          list every visible setting: number, name,
//                                  type, value and choice
//   zefhost get NAME|NUMBER...     show settings
//   zefhost set NAME=VALUE...      set settings, then show them as they read
//   zefhost choices NAME|NUMBER    show what a setting accepts
//   zefhost save [NAME=VALUE...]   start the driver, set settings, and save
//                                  every setting to the settings file, in
//                                  the section of the module and scanner
//   zefhost restore [NAME...]      start the driver, restore the saved
//                                  settings and show those named
//   zefhost scan [OPTION...]       scan a stack into image files (see
//                                  host/scancommand.h)
//   zefhost errors CODE...         print the driver's text of each error
//                                  code: a decimal code such as -4401 or a
//                                  status word such as 0xEE6C0007
//   zefhost devices                list the devices the driver offers, one
//                                  a line, as the device list shows them
//   zefhost use DEVICE             choose the device the driver opens: an
//                                  entry of that list, its connection
//                                  ("SCSI 2:0"), or a scanner's network
//                                  address "IP[:1865]", which is added to
//                                  the driver's network scanner list; the
//                                  driver is started on it to check it
//   zefhost use --remove ADDRESS   remove a scanner's network address from
//                                  that list
//
// The settings commands open the driver for the command and close it
// afterwards; with --start they also start it (the device is opened and
// every setting becomes visible); save and restore always start it. A
// setting that holds a length takes it with its unit: "8.5in", "21cm",
// "612pt", or pixels "2550pi". The module defaults to KRV400.ZFN beside
// this program. A failure prints one line "zefhost: ..." on the standard
// error stream and exits non-zero.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "host/devicecommands.h"
#include "host/deviceconfig.h"
#include "host/modulehost.h"
#include "host/scancommand.h"
#include "host/tagclient.h"
#include "host/tagcommands.h"
#include "include/sdk.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailed = 1;
// The module's string that names its version.
constexpr long kVersionString = -128;
// The setting that names the opened scanner's model, and how a device text
// joins the model and the connection.
constexpr uint16_t kScannerIdTag = 1290;
constexpr const char* kDeviceJoin = " on ";

struct Options {
  std::string module;
  // The settings commands' words, and their switches.
  std::vector<std::string> operands;
  bool json = false;
  bool start = false;
  bool remove = false;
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
    } else if (args[i] == "--json") {
      options.json = true;
    } else if (args[i] == "--start") {
      options.start = true;
    } else if (args[i] == "--remove") {
      options.remove = true;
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
  // What was printed before comes first.
  fflush(stdout);
  fprintf(stderr, "zefhost: %s\n", what.c_str());
  return kExitFailed;
}

int Open(const Options& options) {
  zefhost::ModuleHost host(options.module);
  const long opened = host.Open();
  if (opened != 0) {
    if (!host.IsOpen()) return Fail("the driver did not open (error " + std::to_string(opened) + ")");
    const std::string text = zefhost::StatusText(host, opened);
    host.Close();
    return Fail("the driver did not open: " + text);
  }
  char version[SDK_ERROR_STRING_SIZE] = "";
  host.Send(ZEF_DRV_GET_STRING, kVersionString, version);
  printf("%s\nmodule %s\n", version, host.ModuleName().c_str());
  if (!zefhost::ConfiguredDevice(host.ModuleName()).empty()) {
    const long started = host.Send(ZEF_DRV_SDRIVER);
    if (started != 0) {
      const std::string text = zefhost::StatusText(host, started);
      host.Close();
      return Fail("the driver did not start: " + text);
    }
    char scanner[SDK_ERROR_STRING_SIZE] = "";
    host.Send(ZEF_TAG_GET_ASCII, static_cast<long>(uint32_t{sizeof scanner} << 16 | kScannerIdTag), scanner);
    const std::string device = zefhost::ConfiguredDevice(host.ModuleName());
    printf("scanner %s%s\n", scanner, device.substr(device.find(kDeviceJoin)).c_str());
  }
  const long closed = host.Close();
  return closed == 0 ? 0 : Fail("the driver did not close (error " + std::to_string(closed) + ")");
}

// Opens the driver, starts it when asked, runs `use` on its settings and
// closes it; a module's error status ends the command with its text.
template <class Use>
int WithSettings(const Options& options, Use use) {
  zefhost::ModuleHost host(options.module);
  const long opened = host.Open();
  if (!host.IsOpen()) return Fail("the driver did not open (error " + std::to_string(opened) + ")");
  try {
    if (opened != 0) throw zefhost::HostError("the driver did not open: " + zefhost::StatusText(host, opened));
    const long started = options.start ? host.Send(ZEF_DRV_SDRIVER) : 0;
    if (started != 0) throw zefhost::HostError("the driver did not start: " + zefhost::StatusText(host, started));
    zefhost::TagClient tags(host);
    use(tags);
  } catch (const zefhost::HostError& e) {
    std::cout.flush();
    host.Close();
    return Fail(e.what());
  }
  std::cout.flush();
  const long closed = host.Close();
  return closed == 0 ? 0 : Fail("the driver did not close (error " + std::to_string(closed) + ")");
}

int Tags(const Options& options) {
  return WithSettings(options, [&](zefhost::TagClient& tags) { zefhost::ListTags(tags, options.json, std::cout); });
}

int Get(const Options& options) {
  return WithSettings(options, [&](zefhost::TagClient& tags) { zefhost::GetTags(tags, options.operands, std::cout); });
}

int Set(const Options& options) {
  return WithSettings(options, [&](zefhost::TagClient& tags) { zefhost::SetTags(tags, options.operands, std::cout); });
}

// Settings exist to be saved only once the driver has started.
int Save(const Options& options) {
  Options started = options;
  started.start = true;
  return WithSettings(started, [&](zefhost::TagClient& tags) { zefhost::SaveTags(tags, options.operands, std::cout); });
}

int Restore(const Options& options) {
  Options started = options;
  started.start = true;
  return WithSettings(started,
                      [&](zefhost::TagClient& tags) { zefhost::RestoreTags(tags, options.operands, std::cout); });
}

int Choices(const Options& options) {
  if (options.operands.size() != 1) return Fail("choices needs the name or number of one setting");
  return WithSettings(options,
                      [&](zefhost::TagClient& tags) { zefhost::ShowChoices(tags, options.operands[0], std::cout); });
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

int Usage();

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

int Devices(const Options& options) {
  zefhost::ListDevices(options.module, std::cout, std::cerr);
  std::cout.flush();
  return 0;
}

int Use(const Options& options) {
  if (options.operands.size() != 1) return Fail(options.remove ? "use --remove needs one address" : "use needs one device");
  if (options.remove) {
    zefhost::ForgetScannerAddress(options.module, options.operands[0], std::cout);
  } else {
    zefhost::UseDevice(options.module, options.operands[0], std::cout);
  }
  std::cout.flush();
  return 0;
}

struct Command {
  const char* name;
  int (*run)(const Options&);
  bool takesOperands;
};

constexpr Command kCommands[] = {
    {"open", &Open, false}, {"tags", &Tags, false},        {"get", &Get, true},       {"set", &Set, true},
    {"save", &Save, true},  {"restore", &Restore, true}, {"choices", &Choices, true}, {"errors", &Errors, true},
    {"devices", &Devices, false}, {"use", &Use, true},
};

int Usage() {
  fprintf(stderr,
          "usage: zefhost open [--module PATH]\n"
          "       zefhost tags [--json] [--start] [--module PATH]\n"
          "       zefhost get NAME|NUMBER... [--start] [--module PATH]\n"
          "       zefhost set NAME=VALUE... [--start] [--module PATH]\n"
          "       zefhost save [NAME=VALUE...] [--module PATH]\n"
          "       zefhost restore [NAME|NUMBER...] [--module PATH]\n"
          "       zefhost choices NAME|NUMBER [--start] [--module PATH]\n"
          "       zefhost errors CODE... [--module PATH]\n"
          "       zefhost devices [--module PATH]\n"
          "       zefhost use DEVICE [--module PATH]\n"
          "       zefhost use --remove ADDRESS [--module PATH]\n"
          "       zefhost scan [--device TEXT|--scsi] [--mode M] [--source S] [-o PATTERN] [--format F] ...\n");
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (strcmp(argv[1], "scan") == 0) return zefhost::RunScan(args, DefaultModule());
  for (const Command& command : kCommands) {
    if (strcmp(argv[1], command.name) != 0) continue;
    Options options;
    if (!ParseOptions(args, options)) return Usage();
    if (!command.takesOperands && !options.operands.empty()) {
      fprintf(stderr, "zefhost: %s takes no %s\n", command.name, options.operands.front().c_str());
      return Usage();
    }
    try {
      return command.run(options);
    } catch (const zefhost::HostError& e) {
      return Fail(e.what());
    }
  }
  return Usage();
}
