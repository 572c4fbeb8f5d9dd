// The client machine of an ICA session, as a test sets it up: the client
// engine that loads a client-side virtual driver module, opens its channel
// and moves the channel's packets between the driver and this process's
// session side (wfapi.h).
//
// While a connection is connected the process runs in an ICA session; there
// is one at a time. The engine's thread delivers the session's writes to the
// driver's data-arrival procedure, one packet per write, and polls the
// driver for output, as the engine of a client machine does: after each
// delivery, after each change of a stand-in kernel object and at least
// every millisecond while the driver has something to send.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "citrix/ica_driver.h"
#include "win32/types.h"

namespace zefwin {

struct IcaChannelState;

struct IcaConnectionOptions {
  // The WinStation driver's largest write, virtual driver header included.
  uint16_t wdMaximumWriteSize = 2048;
  // What the session's client-name query answers; empty plays a session
  // at the console.
  std::string clientName = "ICACLIENT";
};

class ZEFWIN_EXPORT IcaConnection {
 public:
  // `load` is the driver module's loader (its ICA_DRIVER_LOAD_EXPORT).
  explicit IcaConnection(IcaLinkProc load, IcaConnectionOptions options = {});
  ~IcaConnection();
  IcaConnection(const IcaConnection&) = delete;
  IcaConnection& operator=(const IcaConnection&) = delete;

  // Loads the driver, opens it and reads its information record, then starts
  // the engine's thread. Answers ICA_OK or the first failing entry's
  // answer, after which nothing runs; ICA_BAD_REQUEST while another
  // connection is connected.
  int Connect();
  // Ends the engine's thread, then closes and unloads the driver; the
  // session's channels break. Nothing when not connected.
  void Disconnect();

  // ---- What a test looks at or changes ----
  // The next `count` output buffer reservations of the driver fail.
  void RefuseReserves(int count);
  // The byte counts of the session's writes and of the driver's outputs
  // (without their header), in order.
  std::vector<uint32_t> SessionWrites() const;
  std::vector<uint32_t> DriverWrites() const;
  // The poll answers of the driver other than ICA_OK and ICA_NOTHING_TO_SEND.
  std::vector<int> PollFailures() const;
  // The names of the libraries whose procedure tables the driver asked for.
  std::vector<std::string> LibrariesAsked() const;
  // The driver's record as DriverOpen and DriverInfo left it.
  const IcaVirtualDriver& Driver() const { return driver_; }
  const IcaDriverInfo& DriverInfo() const { return info_; }
  // The channel number the driver was given; its name.
  uint16_t ChannelNumber() const;
  std::string ChannelName() const;

 private:
  static int CallWd(void* engine, uint16_t function, void* parameters);
  static int LibraryProcedures(void* engine, const char* name, const void** procedures);
  static int Reserve(void* wd, uint16_t size);
  static int Append(void* wd, const uint8_t* bytes, uint16_t length);
  static int Write(void* wd);
  static int AppendHeader(void* wd, uint16_t channel, uint16_t length);
  int OpenChannel(IcaWdRecord& record);
  int SetWriteHook(IcaWdRecord& record);
  // Runs on the engine's thread.
  void Run();
  void Unload();

  IcaLinkProc load_;
  IcaConnectionOptions options_;
  IcaDriverLink link_{};
  IcaVirtualDriver driver_{};
  IcaDriverInfo info_{};
  bool driverOpen_ = false;
  // This connection made the process's session (wait lock).
  bool ownsSession_ = false;
  // Set on the driver's first write hook; shared with the session's handles.
  std::shared_ptr<IcaChannelState> channel_;
  // What DriverOpen asked for and the hook the driver set.
  std::vector<std::string> libraries_;
  IcaArrivalProc arrival_ = nullptr;
  void* arrivalDriver_ = nullptr;
  // The output being built by the driver's poll (engine thread only).
  std::vector<uint8_t> output_;
  uint32_t outputExpected_ = 0;
  bool outputReserved_ = false;
  // Guarded by the wait lock (win32/kobject.h), like the channel.
  int refuseReserves_ = 0;
  std::vector<uint32_t> driverWrites_;
  std::vector<int> pollFailures_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace zefwin
