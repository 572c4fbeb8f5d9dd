// The network device: the top of the transport stack. Besides the local
// devices of the Still Image and SCSI transports it offers scanners that
// other computers share, named "Network - " and a connection text, whose
// commands, status and lock cross the sharing protocol to the computer that
// owns the scanner. The same class is the serving end on that computer:
// there a driver instance adopts a client's conversation and answers its
// requests with the local scanner.
//
// Connection texts: "A.B.C.D:port\share" (an address), or
// "\\computer\share" (a computer, whose share settings name the port).
// The stored network scanner entries live in the settings file, in the
// section of the module base name: "Network.Connection/%03ld" holds
// "<module> on Network - <connection>" and "Network.UserName/%03ld" the user
// name sent when connecting.
//
// Client operations run on the thread that drives the device (the host
// thread or the scan thread); each request and its answer are one exchange
// that no other thread's can split. Serving runs on the thread that sent
// the serve message.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>

#include "include/sdkpacket.h"
#include "include/sdkpsthr.h"
#include "include/sdksocket.h"
#include "transport/sdkcitrixsocket.h"

class SDKCmdC;

constexpr const char* SDK_NETWORK_NAME_PREFIX = "Network - ";
constexpr const char* SDK_CITRIX_NAME = "Citrix";
// The user name the session's driver gives the client machine.
constexpr const char* SDK_CITRIX_CLIENT_USER = "Citrix Client";

// How long the close request of a deselection waits for its answer.
constexpr uint32_t SDK_NET_CLOSE_TIMEOUT = 1;
// How long serving waits for a client's next request when the serving
// program names no time-out: a client may rest between scans, but one that
// vanished without closing must not hold the serving thread for ever.
constexpr uint32_t SDK_NET_IDLE_TIMEOUT = 3600;

// The value every read of a stored entry or share list key gives for a key
// that is missing.
constexpr const char* SDK_NETWORK_ENTRY_ABSENT = "192837465QWM564738291";
// Room of a stored entry's texts, terminator included.
constexpr long SDK_NETWORK_ENTRY_SIZE = 1024;

// The serving loop's yield function, called once per request.
typedef long(WINAPI* SDKNetworkYieldProc)(long parameter);

class SDKNetworkDevC : public virtual SDKSTIPassthroughC {
 public:
  // Starts Windows Sockets; a failure is not reported here (connecting then
  // fails).
  SDKNetworkDevC();
  ~SDKNetworkDevC() override;

  // ---- SDKDevC ----
  // "Network - " and a connection: connects and shakes hands with the
  // serving computer (SDK_ERR_NET_DISABLED while networking is off,
  // SDK_ERR_BAD_NETWORK_NAME for a connection without address, port or share,
  // the protocol's codes otherwise); the device is remote until the next
  // selection. Any other name is a local device's.
  void Select(const char* name) override;
  // Ends a remote conversation with a close request (its failure does not
  // matter), then deselects the local device.
  void Deselect() override;
  // The local devices, then the stored network scanner entries (none while
  // networking is off).
  void EnumReset() override;
  bool EnumNext(std::string* name, std::string* description) override;
  // A remote device matches without looking.
  bool MatchInquiry(const char* hex, const char* mask, long length) override;
  // A remote device is locked on the serving computer (LockRemote), not
  // here.
  void LockDevice() override;
  void UnlockDevice() override;
  // Locks or unlocks a remote device on the serving computer; the code the
  // serving end answers is raised. Nothing for a local device.
  long LockRemote(bool lock) override;
  // The host's request for the network scanner manager: the owning
  // driver's manager sheet with the request's parent and argument.
  // Answers 0.
  long OpenNetworkDialog(HWND parent, uint32_t argument) override;
  // The serving end: adopts the conversation that the serving program
  // handed over in the network settings and selects the local device to
  // serve. Answers 0.
  long ServeAttach() override;
  // Answers the client's requests with the local device until the client
  // closes (answers 0); the errors that end serving are raised. Runs on the
  // thread that sent the serve message.
  long ServeClient() override;

  // ---- SDKSTIPassthroughC ----
  // A remote device's command goes to ExecuteRemoteCommand, a local one's to
  // the Still Image pass-through.
  void ExecSti(std::span<const uint8_t> cdb, uint32_t cdbLength, std::span<uint8_t> data,
               uint32_t direction) override;

  // ---- Own operations ----
  // The serving end keeps these bytes (the block's whole buffer) for the
  // client's next status request. Answers 0.
  virtual long KeepStatusData(const SDKCmdC& block);
  // One command on the remote device: the CDB (its length taken from the
  // group code when `cdbLength` is 0), the data sent or received, and the
  // serving end's result raised through CheckStatus. Reply data of another
  // length than asked for is SDK_ERR_NET_BAD_LENGTH.
  virtual void ExecuteRemoteCommand(std::span<const uint8_t> cdb, uint32_t cdbLength, std::span<uint8_t> data,
                                    uint32_t direction);
  // The status bytes the serving end kept, at most the block's length.
  virtual void FetchRemoteStatus(SDKCmdC& block);
  // The endpoint of the conversation: the Citrix channel's in Citrix mode,
  // else the TCP one.
  virtual CSDKSocketBase& GetSocket();

  // Stored entry `n` of `section` into the texts (at most
  // SDK_NETWORK_ENTRY_SIZE - 1 characters each): 0, or -1 when the entry
  // does not exist.
  static long ReadNetworkEntry(long n, const char* section, std::string& connection, std::string& userName);
  // Splits a connection text into the IPv4 address (network order), port
  // and share, and for the computer form the computer's name. With
  // `noLookup` the computer form's port and address are not looked up.
  // Answers 0, or -1 when the computer form names no usable share
  // settings; what could not be had stays 0 or empty.
  static long ParseNetworkConnection(const char* text, uint32_t& address, uint32_t& port, std::string& share,
                                     std::string* computer, bool noLookup);

  // Whether the selected device is remote.
  bool IsNetworkMode() const { return network_; }
  // Whether this instance serves a remote client.
  bool IsServing() const { return serving_; }
  // Whether status bytes are kept for the client's next status request.
  bool IsStatusKept() const { return statusKept_; }

 protected:
  bool IsBuildingDeviceList() const override;
  // The driver's deselection ends the remote device's mode, so that nothing
  // goes to a conversation that was closed.
  void EndNetworkMode() { network_ = false; }

 private:
  void SelectNetworkDevice(const char* name);
  void SelectCitrixDevice();
  // The user name of the stored entry of this device name; empty without one.
  std::string StoredUserName(const std::string& name) const;
  // A long setting of the driver; 0 when it has none.
  long LongSetting(const char* name) const;
  std::string TextSetting(const char* name) const;
  bool NetworkingDisabled() const { return LongSetting("NetworkDisableNetworking") != 0; }
  // One request and its answer under the exchange lock; a failure on the
  // way ends the conversation, which is then out of step.
  template <class Steps>
  void Exchange(Steps&& steps);
  // One request of the serving loop.
  void ServeExec(const CSocketPacketHeader& header);
  void ServeLock(const CSocketPacketHeader& header, long& holds);

  bool winsockStarted_ = false;
  // The next stored entry EnumNext lists, from 1.
  long entryIndex_ = 1;
  std::string moduleBaseName_;
  bool localWalkDone_ = false;
  bool citrixOffered_ = false;
  // The conversation's carrier: TCP, or the Citrix channel (on the session
  // side opened, on the client machine through its virtual driver).
  enum class Mode { kTcp, kCitrix } mode_ = Mode::kTcp;
  CSDKCitrixSocket citrix_;
  CSDKWindowsSocket tcp_;
  bool network_ = false;
  bool serving_ = false;
  bool statusKept_ = false;
  CSocketPacketData statusData_;
  // Each client request and its answer, from the host thread or the scan
  // thread, is one exchange: held around it.
  std::mutex exchange_;
};
