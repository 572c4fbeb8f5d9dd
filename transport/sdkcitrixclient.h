// The client machine's side of the Citrix virtual channel: the ICA client
// engine loads this module as a client-side virtual driver, whose entries
// (sdkcitrixload.cpp) reach the one process-wide CCitrixClient. It opens
// the channel with the engine, hands the engine the outgoing pieces when
// polled, reassembles the arriving ones, and runs the request thread that
// serves the session's driver with a local instance of this module.
//
// Threads: the engine's thread calls the entries (poll, data arrival); the
// request thread serves one conversation after another, blocking in Receive
// until a message comes or the instance stops.
#pragma once

#include "citrix/ica_driver.h"
#include "transport/sdkcitrixbase.h"

class CCitrixClient : public CCitrixBase {
 public:
  CCitrixClient() = default;
  ~CCitrixClient() override;

  // The process-wide instance, made on first use; null when it cannot be
  // made. Existing finds it without making it. Destroy stops and destroys
  // it.
  static CCitrixClient* Instance();
  static CCitrixClient* Existing();
  static void Destroy();

  // Stops the channel and the request thread; the channel is closed after.
  void Stop() override;

  // Opens the channel with the engine and starts the request thread. Sets
  // the record's channel mask. A failing engine call's answer is given
  // back unchanged.
  int DriverOpen(const IcaOpenRecord& open, uint32_t& channelMask, uint16_t& size);
  // The 50-byte information record, with the maximum write size at byte 48.
  int DriverInfo(const IcaVirtualDriver* driver, IcaInfoRecord* record, uint16_t* size);
  // Hands one outgoing piece to the engine: ICA_OK, ICA_NOTHING_TO_SEND,
  // ICA_TRY_AGAIN_LATER when the engine has no output buffer, or the
  // engine's answer; the piece stays unless it went.
  int DriverPoll();
  int DriverQueryInformation(const IcaVirtualDriver* driver, IcaQueryRecord* record, uint16_t* size);
  int DriverSetInformation() { return ICA_OK; }
  int DriverGetLastError(const IcaVirtualDriver& driver, IcaLastError& error);
  // A piece the engine received on the channel (engine thread).
  void DataArrival(uint16_t channel, std::span<const uint8_t> bytes);

 private:
  // Runs on the request thread: serves conversations until stopped, and
  // answers the error code that ended them.
  long RunRequests();
  static DWORD WINAPI RequestProc(LPVOID self);

  void* wd_ = nullptr;
  IcaReserveProc reserve_ = nullptr;
  IcaAppendProc append_ = nullptr;
  IcaWriteProc write_ = nullptr;
  IcaAppendHeaderProc appendHeader_ = nullptr;
  uint16_t channel_ = 0;
  HANDLE requestThread_ = nullptr;
};
