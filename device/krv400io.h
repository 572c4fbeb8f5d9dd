// The device's I/O part: the transport Read and Write of the driver object,
// which carry the scanner's bytes one of the ways a scanner is reached:
// over the scanner's own network link, or as read and write requests in
// GenericCDB blocks, answered by CommandResult blocks, that the driver
// instance owning the device carries out and keeps the result of.
//
// KRV400IoC is a virtual base of the driver object, sharing its SDKDevC
// part with every transport layered into it. It owns the network link and
// the maker's image libraries.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "aspi/aspi.h"
#include "device/krv400imagelib.h"
#include "device/krv400link.h"
#include "include/sdkdev.h"

// What a Still Image device's name begins with when it is one of the family.
constexpr const char* KRV_FAMILY_TITLE = "TOVAK KR-2400/3400/4400";

// How long a connect that raised waits before its one more attempt.
constexpr DWORD KRV_RECONNECT_WAIT_MS = 5000;

// The byte a read request fills its data with before it is carried out.
constexpr uint8_t KRV_UNREAD_FILL = 0xAC;

class KRV400IoC : public virtual SDKDevC {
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

  // ---- The transport's Read and Write ----
  // Over the network link a read that came back short with the cancel mark
  // is repeated; the bytes of the last read are in the buffer and the
  // answer is then KRV_ERR_SHORT_REPLY (as an unsigned number). A link
  // read that asks past its buffered message raises SDK_ERR_OUT_OF_ORDER.
  // An empty buffer over the link takes the scanner's empty answer.
  uint32_t Read(std::span<uint8_t> buffer) override;
  // Over the network link the first write of a session opens it and takes
  // its one-byte answer; an empty write asks the scanner for the expected
  // reply.
  void Write(std::span<const uint8_t> data) override;
  // The transport's status check; KRV_ERR_COMMAND_FAILED becomes KRV_ERR_IO.
  void CheckStatus(long code, const void* status) override;

  // ---- Requests in command blocks ----
  // A read or write as a GenericCDB request, then a report request for its
  // CommandResult; a Result other than 0 is raised. The read answers the
  // ReadSize, which must not exceed the buffer.
  uint32_t ReadViaMessages(std::span<uint8_t> buffer);
  void WriteViaMessages(std::span<const uint8_t> data);
  // The transport's command execution, `direction` SRB_DIR_IN or
  // SRB_DIR_OUT: an INQUIRY for 36 bytes is not
  // carried out (the data keep what they held); every other command goes
  // to ServeGenericCDB.
  void PassThrough(std::span<const uint8_t> command, std::span<uint8_t> data, uint32_t direction);
  // Carries out a GenericCDB request for this instance's device and keeps
  // its result for the next report request; nothing is raised to the
  // caller. A device that no transport reaches answers
  // KRV_ERR_NOT_RESPONDING. Runs on the thread that executes pass-through
  // commands (for a shared scanner, the serving side's).
  void ServeGenericCDB(std::span<const uint8_t> command, std::span<uint8_t> data, uint32_t direction);

  // Whether a Still Image device of that name is one of the family.
  static bool AcceptsStiDeviceName(const char* name);

  // ---- The maker's image libraries, made on first need ----
  ImageHelperLibC* GetImageHelperLib() const { return imageLib_.get(); }
  void SetImageHelperLib(std::unique_ptr<ImageHelperLibC> library) { imageLib_ = std::move(library); }

 private:
  std::unique_ptr<ImageHelperLibC> imageLib_;
  std::unique_ptr<DeviceNetSocketC> link_;
  bool linkInUse_ = false;
  bool linkSessionClosed_ = true;
};
