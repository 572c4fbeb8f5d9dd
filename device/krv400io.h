// The device's I/O part: the transport Read and Write of the driver object,
// which carry the scanner's bytes one of three ways: over a SCSI device
// with the kit's READ and SEND; over the scanner's own network link; or,
// for a scanner opened through Still Image (or shared by another
// computer), as read and write requests in GenericCDB blocks, answered by
// CommandResult blocks, that the instance owning the device carries out
// with the raw Still Image transfers and keeps the result of.
//
// KRV400IoC is a virtual base of the driver object over the kit's
// transports, the network device at their top, sharing its SDKDevC part
// with every transport layered into it. It chooses between the scanner's
// own network link and the kit's devices, and owns the network link and the
// maker's image libraries.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "device/krv400imagelib.h"
#include "device/krv400link.h"
#include "device/krv400netlist.h"
#include "include/sdknetdev.h"
#include "transport/sdkgeneric.h"

// What a Still Image device's name begins with when it is one of the family.
constexpr const char* KRV_FAMILY_TITLE = "TOVAK KR-2400/3400/4400";

// How long a connect or a selection that raised waits before its one more
// attempt.
constexpr DWORD KRV_RECONNECT_WAIT_MS = 5000;

// How long a session waits for a scanner that another instance holds: as
// long as the device's command time-out.
constexpr DWORD KRV_SESSION_WAIT_MS = 25000;

// The byte a read request fills its data with before it is carried out.
constexpr uint8_t KRV_UNREAD_FILL = 0xAC;

class KRV400IoC : public virtual SDKNetworkDevC {
 public:
  KRV400IoC();
  ~KRV400IoC() override;

  // ---- Network link ----
  // Makes the link and connects it to the scanner at `address`; a connect
  // that raises is tried once more after KRV_RECONNECT_WAIT_MS and its
  // error passes. No connection raises KRV_ERR_NOT_RESPONDING, and the link
  // stays unused. The new connection's first write opens its session.
  virtual void Connect(const char* address);
  // Closes and drops the link.
  virtual void Disconnect();
  // Closes the link's session once, at the driver's end.
  void ReleaseNetworkLink();
  bool IsNetworkLinkInUse() const { return linkInUse_ && link_; }
  // The bytes the scanner is to answer the next write with; only the
  // network link needs to know.
  void SetExpectedReplyLength(uint32_t length);

  // ---- The scanner's command session ----
  // Whether the next command other than "FIN " opens a session first. Set
  // at construction, by every selection (no session of this instance is
  // open on a device it has just chosen) and by "FIN ". Each instance keeps
  // its own: two instances driving two scanners must neither open nor skip
  // a session for each other. Host thread and scan thread: atomic.
  bool IsSessionOpenDue() const { return sessionOpenDue_.load(); }
  void SetSessionOpenDue(bool due) { sessionOpenDue_.store(due); }
  // The scanner held for a session, from its first command to its "FIN ":
  // the device lock, and the lock on the serving computer for a shared
  // scanner. The scanner serves one session at a time, and another instance
  // (a second client of a shared scanner, or a second driver on the same
  // SCSI scanner) must not put its commands in between. Taken once however
  // often it is asked for, waiting up to KRV_SESSION_WAIT_MS while another
  // instance holds the scanner (then SDK_ERR_DEVICE_LOCKED); given back
  // once.
  void HoldForSession();
  void ReleaseSessionHold();
  // The same where another error is under way or the device is being
  // given up: a failed release is dropped.
  void DropSessionHold() noexcept;

  // ---- Selection ----
  // A name with KRV_NETWORK_NAME_PREFIX connects the network link to the
  // address in its brackets (SDK_ERR_BAD_NETWORK_NAME when there is none);
  // the device is then no simulation and no SCSI device. Any other name is
  // the network device's, tried once more after KRV_RECONNECT_WAIT_MS when
  // it raises; that error passes. Either way the hold of an unfinished
  // session and the link of an earlier selection are dropped first.
  void Select(const char* name) override;
  // Drops the hold of an unfinished session and the link, ends the network
  // device's selection and its remote mode.
  void Deselect() override;
  // The network device's names first, then one KRV_NETWORK_NAME_PREFIX name
  // per address of the network scanner address list as it is stored when
  // the walk is reset (listed even while the kit's networking is off),
  // without description; false after the last, until the next reset.
  void EnumReset() override;
  bool EnumNext(std::string* name, std::string* description) override;
  // A scanner on the network link, like a shared one, is not asked for its
  // inquiry data: its INFO reply names the model.
  bool MatchInquiry(const char* hex, const char* mask, long length) override;

  // ---- The transport's Read and Write ----
  // A SCSI device's READ; else over the network link, where a read that
  // came back short with the cancel mark is repeated and the answer is
  // then KRV_ERR_SHORT_REPLY (as an unsigned number) with the bytes of the
  // last read in the buffer, a read past the buffered message raises
  // SDK_ERR_OUT_OF_ORDER and an empty buffer takes the scanner's empty
  // answer; else a read request.
  uint32_t Read(std::span<uint8_t> buffer) override;
  // A SCSI device's SEND; else over the network link, where the first write
  // of a session opens it and takes its one-byte answer and an empty write
  // asks the scanner for the expected reply; else a write request.
  void Write(std::span<const uint8_t> data) override;
  // The transport's status check; SDK_ERR_COMMAND_FAILED becomes KRV_ERR_IO.
  void CheckStatus(long code, const void* status) override;
  // A Still Image device of the family: its description begins with the
  // family title.
  bool AcceptsStiDevice(const SDKStiDeviceRecord* record) override;
  // The pass-through's command execution: PassThrough.
  void ExecSti(std::span<const uint8_t> cdb, uint32_t cdbLength, std::span<uint8_t> data,
               uint32_t direction) override;

  // ---- Requests in command blocks ----
  // A read or write as a GenericCDB request, then a report request for its
  // CommandResult; a Result other than 0 is raised. The read answers the
  // ReadSize, which must not exceed the buffer.
  uint32_t ReadViaMessages(std::span<uint8_t> buffer);
  void WriteViaMessages(std::span<const uint8_t> data);
  // `direction` SDK_DIR_IN or SDK_DIR_OUT. Without a SCSI device an INQUIRY
  // for 36 bytes is not carried out (the data keep what they held); every
  // other command goes to ServeGenericCDB.
  void PassThrough(std::span<const uint8_t> command, std::span<uint8_t> data, uint32_t direction);
  // A client of a shared scanner sends the request to the computer that
  // serves it, where the request's errors are raised. Otherwise carries out
  // a GenericCDB request for this instance's device, under the device lock,
  // and keeps its result for the next report request; nothing is raised to
  // the caller. A failed raw Still Image transfer is
  // KRV_ERR_SESSION_REFUSED; a device that no transport reaches
  // KRV_ERR_NOT_RESPONDING. While serving, the request's CommandResult is
  // also kept for the client's status request. Runs on the thread that
  // executes pass-through commands (for a shared scanner, the serving
  // side's).
  void ServeGenericCDB(std::span<const uint8_t> command, std::span<uint8_t> data, uint32_t direction);

  // Whether a Still Image device of that name is one of the family.
  static bool AcceptsStiDeviceName(const char* name);

  // ---- The maker's image libraries, made on first need ----
  ImageHelperLibC* GetImageHelperLib() const { return imageLib_.get(); }
  void SetImageHelperLib(std::unique_ptr<ImageHelperLibC> library) { imageLib_ = std::move(library); }

 private:
  // Whether a Still Image device is open for raw transfers.
  bool HasStillImageDevice() const;
  // Once per instance: under WOW64, the Still Image device's escapes go
  // out in their plain form.
  void AdjustForWow64();
  // The raw transfer of a read or write request: its result code.
  long ServeRead(std::span<uint8_t> data);
  long ServeWrite(std::span<const uint8_t> data);
  // The last request's result and read size, as a report request answers them.
  CommandResult LastResult() const;
  // The device lock and then the serving computer's lock; a refused remote
  // lock gives the device lock back. Released the other way round, the
  // device lock also when the remote release fails.
  void TakeScanner();
  void ReleaseHeldScanner();

  std::unique_ptr<ImageHelperLibC> imageLib_;
  // The walk's stored addresses, from its reset until its end.
  std::unique_ptr<NetAddressListC> enumList_;
  size_t enumIndex_ = 0;
  bool wow64Done_ = false;
  std::unique_ptr<DeviceNetSocketC> link_;
  bool linkInUse_ = false;
  bool linkSessionClosed_ = true;
  // What the last read or write request carried out for this instance's
  // device gave, for the report request that follows it. Each instance keeps
  // its own: two instances serving two clients at once must not report each
  // other's transfers. Set by the thread that executes pass-through commands
  // while the host thread may report: atomic.
  std::atomic<int32_t> lastResult_{0};
  std::atomic<uint32_t> lastReadSize_{0};
  // The session flag and whether the session's device lock is held; both
  // touched by the host thread and the scan thread: atomic.
  std::atomic<bool> sessionOpenDue_{true};
  std::atomic<bool> sessionHeld_{false};
};
