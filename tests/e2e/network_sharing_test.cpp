// A scanner shared between two computers, end to end: computer A has
// simulated scanners on its SCSI bus, shares them and runs the networking
// server zefnetsr; computer B stores the network scanner entry by address
// and port and scans through it with zefhost scan. Each computer is a C:
// root of its own. B's pages equal those of the same scanner scanned where
// it is attached; two clients connected at once are both served; a client
// that vanishes in the middle of a request leaves the server serving the
// next one; and the server holds its mutex while it runs and stops on a
// signal.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/sdkridevar.h"
#include "include/sdksocket.h"
#include "sim/sim.h"
#include "support/temp_root.h"
#include "transport/sdknetscanner.h"
#include "transport/sdksharelist.h"
#include "win32/profile.h"
#include "win32/sync.h"
#include "zefhost_run.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using zeftest::ProgramRun;

constexpr const char* kModel = "TOVAK KR-4400";
constexpr const char* kInquiry = "TOVAK KR-2400/3400/4400";
constexpr uint32_t kSheets = 2;
constexpr uint32_t kLoopback = 0x0100007F;  // 127.0.0.1 in network order

// One side's file as pixels: its size and its rows as stored.
struct Raster {
  uint32_t width = 0;
  uint32_t length = 0;
  std::vector<uint8_t> rows;
  bool operator==(const Raster&) const = default;
};

std::optional<Raster> ReadRaster(const std::string& path) {
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  if (!tiff) return std::nullopt;
  Raster r;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &r.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &r.length);
  const tmsize_t row = TIFFScanlineSize(tiff);
  r.rows.resize(static_cast<size_t>(row) * r.length);
  bool read = row > 0;
  for (uint32_t y = 0; read && y < r.length; ++y) read = TIFFReadScanline(tiff, r.rows.data() + size_t{y} * row, y) == 1;
  TIFFClose(tiff);
  if (!read) return std::nullopt;
  return r;
}

// Every side of a stack, in the order of its file names.
std::vector<Raster> ReadStack(const std::string& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().string());
  std::sort(names.begin(), names.end());
  std::vector<Raster> sides;
  for (const std::string& name : names) {
    if (std::optional<Raster> side = ReadRaster(name)) sides.push_back(std::move(*side));
  }
  return sides;
}

std::string ScanArguments(const std::string& device, const std::string& folder) {
  return "scan --device '" + device + "' --source duplex --mode lineart --resolution 100 -o '" + folder +
         "/page-%04d-%s.tif'";
}

// A program run on a computer of its own: its root and bus in its
// environment, its standard output read by the test.
class ChildProgram {
 public:
  ChildProgram(std::vector<std::string> args, const std::vector<std::string>& computer) {
    std::vector<std::string> variables = computer;
    for (char** v = environ; *v; ++v) {
      if (std::strncmp(*v, "ZEF_ROOT=", 9) != 0 && std::strncmp(*v, "ZEF_SCSI_BUS=", 13) != 0) variables.push_back(*v);
    }
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    output_ = fdopen(out[0], "r");
  }
  ~ChildProgram() { Wait(SIGTERM); }

  // The next line it prints; empty once it has ended.
  std::string ReadLine() {
    char line[512] = "";
    return output_ && fgets(line, sizeof line, output_) ? line : "";
  }
  // Sends the signal (0: none), then waits for its end: its exit code, -1
  // when it did not exit normally.
  int Wait(int signal = 0) {
    if (pid_ <= 0) return exitCode_;
    if (signal) kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    if (output_) fclose(output_);
    output_ = nullptr;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exitCode_;
  }

 private:
  pid_t pid_ = -1;
  FILE* output_ = nullptr;
  int exitCode_ = -1;
};

// The networking server as a program of computer A, on any free port.
class ServerProgram {
 public:
  ServerProgram(const std::string& root, const std::string& bus)
      : program_({ZEF_ZEFNETSR, "--port", "0"}, {"ZEF_ROOT=" + root, "ZEF_SCSI_BUS=" + bus}) {
    // The server prints this once it listens; it exits without it.
    std::sscanf(program_.ReadLine().c_str(), "zefnetsr: listening on port %u", &port_);
  }
  uint32_t Port() const { return port_; }
  // SIGTERM, then its exit code.
  int Stop() { return program_.Wait(SIGTERM); }

 private:
  ChildProgram program_;
  uint32_t port_ = 0;
};

class NetworkSharingTest : public ::testing::Test {
 protected:
  // Computer A: two scanners on its bus, each shared under its own name.
  NetworkSharingTest() {
    WSADATA data{};
    WSAStartup(0x0202, &data);
    for (const uint8_t target : {2, 3}) {
      krvsim::SimSetup setup;
      setup.model = "KR-4400";
      setup.sheets = kSheets;
      setup.scsiTarget = target;
      setup.scsiSocket = "@zef-netsr-" + std::to_string(getpid()) + "-" + std::to_string(target);
      scanners_.push_back(std::make_unique<krvsim::Sim>(setup));
      if (!bus_.empty()) bus_ += ";";
      bus_ += "0:" + std::to_string(target) + ":0=" + setup.scsiSocket;
    }
    bus_ += std::string("|") + kInquiry;
    Share(1, "SCAN1", "SCSI 2:0");
    Share(2, "SCAN2", "SCSI 3:0");
  }

  // As the share operation leaves it: the share's folder and settings, and
  // its line in the share list.
  void Share(long n, const std::string& share, const char* connection) {
    CreateSettingsDirectory(GetNetworkSetupFolder().c_str());
    CreateSettingsDirectory(GetShareFolder(share).c_str());
    const std::string file = GetShareSettingsPath(share);
    WritePrivateProfileStringA("Settings", "Driver", "KRV400", file.c_str());
    WritePrivateProfileStringA("Settings", "Model", kModel, file.c_str());
    WritePrivateProfileStringA("Settings", "Connection", connection, file.c_str());
    WritePrivateProfileStringA("Settings", "Timeout", "60", file.c_str());
    WriteShareEntry(n, share.c_str());
  }

  // Computer B, once A is set up: from here the test process is B.
  void BecomeComputerB() {
    computerB_.emplace();
    for (long n = 1; n <= 2; ++n) {
      const std::string title = "KRV400 on " + Connection(n);
      WriteNetworkEntry(n, "KRV400", title.c_str(), "frontdesk");
    }
  }

  std::string Connection(long share) const {
    return "Network - 127.0.0.1:" + std::to_string(server_->Port()) + "\\SCAN" + std::to_string(share);
  }
  std::string Device(long share) const { return std::string(kModel) + " on " + Connection(share); }
  std::string Folder(const std::string& name) const { return computerB_->HostPath(name); }

  // The sides a scanner like the shared one gives when scanned where it is
  // attached: a fresh one, as the shared ones were when the test began.
  std::vector<Raster> LocalStack() {
    krvsim::SimSetup setup;
    setup.model = "KR-4400";
    setup.sheets = kSheets;
    setup.scsiSocket = "@zef-netsr-local-" + std::to_string(getpid());
    krvsim::Sim local(setup);
    setenv("ZEF_SCSI_BUS", ("0:2:0=" + setup.scsiSocket + "|" + kInquiry).c_str(), 1);
    const ProgramRun run = zeftest::RunZefhost(ScanArguments(std::string(kModel) + " on SCSI 2:0", Folder("local")) +
                                               " --sheets " + std::to_string(kSheets));
    unsetenv("ZEF_SCSI_BUS");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return ReadStack(Folder("local"));
  }

  ProgramRun ScanThrough(long share, const std::string& folder) {
    return zeftest::RunZefhost(ScanArguments(Device(share), Folder(folder)));
  }

  ~NetworkSharingTest() override { WSACleanup(); }

  zeftest::TempRoot computerA_;
  std::vector<std::unique_ptr<krvsim::Sim>> scanners_;
  std::string bus_;
  std::unique_ptr<ServerProgram> server_;
  std::optional<zeftest::TempRoot> computerB_;
};

TEST_F(NetworkSharingTest, PagesScannedThroughTheShareEqualThoseOfTheScannerWhereItIsAttached) {
  server_ = std::make_unique<ServerProgram>(computerA_.Folder(), bus_);
  ASSERT_NE(server_->Port(), 0u);
  BecomeComputerB();
  const ProgramRun run = ScanThrough(1, "shared");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::vector<Raster> shared = ReadStack(Folder("shared"));
  const std::vector<Raster> local = LocalStack();
  ASSERT_EQ(local.size(), 2 * kSheets);
  EXPECT_EQ(shared, local);
  EXPECT_EQ(server_->Stop(), 0);
}

TEST_F(NetworkSharingTest, TwoClientsConnectedAtOnceAreBothServed) {
  server_ = std::make_unique<ServerProgram>(computerA_.Folder(), bus_);
  ASSERT_NE(server_->Port(), 0u);
  BecomeComputerB();
  // The second client is a third computer, with a root of its own: a
  // folder that A's drive does not hold, removed with A's root.
  const std::string computerC = computerA_.Folder() + "/computer-c";
  fs::create_directories(computerC + "/C/Windows");
  const std::string second = computerB_->HostPath("second");
  ChildProgram secondClient({ZEF_ZEFHOST, "scan", "--device", Device(2), "--source", "duplex", "--mode", "lineart",
                             "--resolution", "100", "-o", second + "/page-%04d-%s.tif"},
                            {"ZEF_ROOT=" + computerC});
  const ProgramRun first = ScanThrough(1, "first");
  std::string secondOutput;
  for (std::string line = secondClient.ReadLine(); !line.empty(); line = secondClient.ReadLine()) secondOutput += line;
  EXPECT_EQ(first.exitCode, 0) << first.output;
  EXPECT_EQ(secondClient.Wait(), 0) << secondOutput;
  const std::vector<Raster> local = LocalStack();
  ASSERT_EQ(local.size(), 2 * kSheets);
  EXPECT_EQ(ReadStack(Folder("first")), local);
  EXPECT_EQ(ReadStack(second), local);
}

TEST_F(NetworkSharingTest, AClientThatVanishesMidRequestLeavesTheServerServingTheNext) {
  server_ = std::make_unique<ServerProgram>(computerA_.Folder(), bus_);
  ASSERT_NE(server_->Port(), 0u);
  BecomeComputerB();
  {
    CSDKWindowsSocket vanishing;
    vanishing.Connect(kLoopback, server_->Port());
    // Accepted: a driver instance on A serves it.
    vanishing.ClientHandshake("SCAN1", "frontdesk");
    // It takes the scanner's lock, then announces a command whose body never
    // comes in full.
    CSocketPacketLockControl lock(true);
    vanishing.SendTyped(&lock, SocketPacketType::LockControl, SDK_PACKET_PLAIN);
    CSocketPacketResponse locked;
    vanishing.ReceiveTyped(locked);
    EXPECT_EQ(locked.GetResult(), 0);
    const uint8_t command[6] = {0x28, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> nothing;
    CSocketPacketExec exec(command, nothing, 8);
    CSocketPacketHeader header(exec.GetTotalSize(false), SocketPacketType::Exec);
    vanishing.SendPacket(header);
    const uint8_t half[4] = {6, 0, 0, 0};
    vanishing.SendBytes(half);
  }
  const ProgramRun run = ScanThrough(1, "next");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadStack(Folder("next")).size(), 2 * kSheets);
}

TEST_F(NetworkSharingTest, TheServerHoldsItsMutexWhileItRunsAndASecondOneDoesNotStart) {
  const char* kMutex = "ZEFNETSR_MUTEX_OBJECT";
  server_ = std::make_unique<ServerProgram>(computerA_.Folder(), bus_);
  ASSERT_NE(server_->Port(), 0u);
  HANDLE seen = CreateMutexA(nullptr, FALSE, kMutex);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(seen);
  ServerProgram second(computerA_.Folder(), bus_);
  EXPECT_EQ(second.Port(), 0u);
  EXPECT_EQ(second.Stop(), 3);
  // The port it listens on is where clients that know A by name look.
  EXPECT_EQ(GetPrivateProfileIntA("Options", "Port Number", 0, GetShareListPath().c_str()), server_->Port());

  EXPECT_EQ(server_->Stop(), 0);
  HANDLE after = CreateMutexA(nullptr, FALSE, kMutex);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(after);
}

}  // namespace
