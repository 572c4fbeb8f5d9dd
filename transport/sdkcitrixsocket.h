// The sharing endpoint over the Citrix virtual channel. Inside an ICA
// session it is opened and carries the conversation through its own
// CCitrixServer; on the ICA client machine it is never opened and carries
// it through the process-wide CCitrixClient.
//
// A receive inside the session waits the time-out it is given (none:
// SDK_NET_REPLY_TIMEOUT); on the client machine it waits until a message
// comes or the client stops, for the session's driver may come at any time.
#pragma once

#include "include/sdksocket.h"
#include "transport/sdkcitrixserver.h"

class CSDKCitrixSocket : public CSDKSocketBase {
 public:
  CSDKCitrixSocket() = default;
  ~CSDKCitrixSocket() override;

  // Opens the session's channel; -1 (raised) when it cannot be opened.
  void Open();
  bool IsOpen() const { return open_; }
  void Close() override;

  // SDK_ERR_OUT_OF_ORDER on the client machine without a client; the
  // channel's codes otherwise.
  void SendBytes(std::span<const uint8_t> bytes) override;
  // Exactly the buffer's bytes: the protocol reads whole items, and the
  // channel gives a message's bytes in the order they were sent.
  // SDK_ERR_NET_TIMEOUT when nothing came in time.
  uint32_t ReceiveBytes(std::span<uint8_t> buffer, uint32_t timeoutSeconds) override;

 private:
  CCitrixBase& Channel();

  CCitrixServer server_;
  bool open_ = false;
};
