/*
 * Open() readies the socket's own server_; from then on Channel() hands that server to every send
 * and receive, and without it the process-wide client. Both channels report failure as a negative
 * code, which is raised here as an exception.
 */
#include "transport/sdkcitrixsocket.h"

#include "include/sdk.h"
#include "transport/sdkcitrixclient.h"

CSDKCitrixSocket::~CSDKCitrixSocket() { CSDKCitrixSocket::Close(); }

void CSDKCitrixSocket::Open() {
  open_ = true;
  const long opened = server_.Open();
  if (opened != 0) {
    open_ = false;
    SDKThrow(opened);
  }
}

void CSDKCitrixSocket::Close() {
  if (open_) server_.Close();
  open_ = false;
}

CCitrixBase& CSDKCitrixSocket::Channel() {
  if (open_) return server_;
  CCitrixClient* client = CCitrixClient::Existing();
  if (!client) SDKThrow(SDK_ERR_OUT_OF_ORDER);
  return *client;
}

void CSDKCitrixSocket::SendBytes(std::span<const uint8_t> bytes) {
  const long sent = Channel().Send(bytes);
  if (sent < 0) SDKThrow(sent);
}

uint32_t CSDKCitrixSocket::ReceiveBytes(std::span<uint8_t> buffer, uint32_t timeoutSeconds) {
  CCitrixBase& channel = Channel();
  DWORD wait = INFINITE;
  // Seconds become milliseconds, so 5 waits 5000; zero takes the default.
  if (open_) wait = (timeoutSeconds != 0 ? timeoutSeconds : SDK_NET_REPLY_TIMEOUT) * 1000;
  const long received = channel.Receive(buffer, wait);
  if (received < 0) SDKThrow(received);
  // A receive of zero bytes counts as a time-out.
  if (received == 0) SDKThrow(SDK_ERR_NET_TIMEOUT);
  return static_cast<uint32_t>(received);
}
