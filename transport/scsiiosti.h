// The Still Image worker: every call of the pass-through into the Still
// Image service ("STI.DLL") goes through it: the service itself, the list
// of devices, one opened device with its lock, its escape requests and raw
// data. One worker belongs to one transport object.
//
// In a 32-bit process on a 64-bit system (WOW64) every call that touches
// the service runs on the worker's own thread, one at a time, and escape
// requests travel in a form without addresses. Elsewhere the calls run on
// the caller's thread, one at a time as well.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "include/sdkpsthr.h"
#include "sti/sti.h"
#include "transport/stiworkerthread.h"

// A wide text in the system code page (WideCharToMultiByte); a character
// that the code page lacks becomes '?'.
std::string SDKWideToAnsi(std::u16string_view text);
// The record's internal name as SDKWideToAnsi gives it.
std::string SDKStiAnsiName(const SDKStiDeviceRecord& record);

class ScsiIoTypeSTI {
 public:
  // Asks whether the process runs under WOW64 (starting the worker thread
  // then), loads the service and lists its devices. A system without the
  // service gives a worker with no devices.
  ScsiIoTypeSTI();
  // Closes the device and lets go of the service; ends the worker thread.
  ~ScsiIoTypeSTI();
  ScsiIoTypeSTI(const ScsiIoTypeSTI&) = delete;
  ScsiIoTypeSTI& operator=(const ScsiIoTypeSTI&) = delete;

  // Lists the devices again. When the program was started by an event of a
  // listed device, only that device gets a record.
  void ListDevices();
  // A copy of the records of the last listing.
  std::vector<SDKStiDeviceRecord> Records();
  // The name of the device to open; a name other than the stored one marks
  // a change for OpenDevice.
  void SetDeviceName(const char16_t* name);
  // Opens the named device for status and data, unless it is open already
  // under that name (another name closes the open one first). A failure
  // leaves it closed.
  void OpenDevice();
  void CloseDevice();
  bool IsOpen();
  // The device's lock, within the lock time-out; true without asking while
  // it is held, or when no device is open. False when it is refused.
  bool LockDevice();
  void UnlockDevice();
  // The device's feature answer, asked once per opened device: whether it
  // is 1. False when no device is open.
  bool QueryFeature();
  // Sends an escape request with its SCSI command. True when the service
  // answered it in full, with the status area written; false when nothing
  // came back or the call failed.
  bool Escape(SDKSTIPassthroughC::EscapeRequest& request);
  // The device's raw data: S_OK, the service's failure, or 1 (S_FALSE) when
  // no device is open.
  long RawRead(void* buffer, uint32_t* length, void* overlapped);
  long RawWrite(const void* buffer, uint32_t length, void* overlapped);
  void SetTimeout(uint32_t milliseconds);

  bool IsWow64() const { return thread_ != nullptr; }
  // Escapes go out in their plain form even under WOW64 (the device code
  // sets it).
  void SetDirectEscape(bool direct) { directEscape_.store(direct); }
  // A Still Image device was accepted by the driver for this enumeration
  // or selection.
  bool IsDeviceAccepted() const { return accepted_.load(); }
  void SetDeviceAccepted(bool accepted) { accepted_.store(accepted); }

 private:
  // Runs an operation on the worker thread under WOW64, else here; either
  // way one at a time.
  template <class Operation>
  auto Call(Operation&& operation);

  // The operations themselves; they run where Call puts them.
  void Init();
  void List();
  void Close();
  bool FlattenEscape(const SDKSTIPassthroughC::EscapeRequest& request);
  void Shutdown();

  std::unique_ptr<StiWorkerThread> thread_;
  // Serialises the calls made outside WOW64, as the worker thread does under it.
  std::recursive_mutex direct_;
  HMODULE library_ = nullptr;
  IStillImageW* service_ = nullptr;
  std::vector<SDKStiDeviceRecord> records_;
  std::u16string name_;
  bool nameChanged_ = false;
  IStiDevice* device_ = nullptr;
  bool locked_ = false;
  uint32_t lockTimeout_ = 5000;
  bool featureAsked_ = false;
  bool featureAnswer_ = false;
  // Set by the transport and the device code from any thread; read inside calls.
  std::atomic<bool> accepted_{false};
  std::atomic<bool> directEscape_{false};
};
