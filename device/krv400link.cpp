// The client end of the scanner's network link.
#include "device/krv400link.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "device/krv400netpacket.h"
#include "device/krv400tokens.h"
#include "include/sdk.h"
#include "win32/clock.h"

namespace {

constexpr WORD kWinsockVersion = MAKEWORD(2, 2);
// The oldest Windows Sockets the link works with: 1.1.
constexpr BYTE kOldestMajor = 1;
constexpr BYTE kOldestMinor = 1;
// The ready message: at least this long, and its status byte 0.
constexpr size_t kReadyLength = 3;
// Index of the third byte; kReadyLength must stay greater than this, as the length test is what
// allows the byte to be read.
constexpr size_t kReadyStatusOffset = 2;
// The first byte of a short reply that the scanner ends a cancelled
// transfer with.
constexpr uint8_t kShortReplyMark = 0x03;
// A payload is taken in pieces of at most this size, so that the length a
// header announces costs no memory before its bytes arrive.
constexpr size_t kReceivePiece = 0x10000;

// The code of a socket failure that ends the transfer: a time-out, or a
// connection the scanner closed or reset; 0 for any other failure.
long TransferFailureOf(int error) {
  // The 0 leaves the decision to the caller: SendRaw then hands back the send's own answer, while
  // RecvRaw raises KRV_ERR_NOT_RESPONDING.
  switch (error) {
    case WSAETIMEDOUT:
      return SDK_ERR_QUEUE_TIMEOUT;
    case WSAECONNRESET:
    case WSAECONNABORTED:
      return KRV_ERR_NOT_RESPONDING;
    default:
      return 0;
  }
}

bool ResolveAddress(const char* address, in_addr* resolved) {
  resolved->s_addr = inet_addr(address);
  // INADDR_NONE means the text is no dotted address, so it is looked up as a host name.
  if (resolved->s_addr != INADDR_NONE) return true;
  const hostent* host = gethostbyname(address);
  // The length test keeps the copy below to exactly one IPv4 address; of several addresses the
  // first is taken.
  if (!host || host->h_length != sizeof(in_addr) || !host->h_addr_list || !host->h_addr_list[0]) return false;
  std::memcpy(resolved, host->h_addr_list[0], sizeof(in_addr));
  return true;
}

}  // namespace

DeviceNetSocketC::DeviceNetSocketC() {
  WSADATA data;
  if (WSAStartup(kWinsockVersion, &data) != 0) {
    // A constructor has no answer to give, so the failure is stored and every Connect returns it.
    startupStatus_ = NETLINK_FAILED;
    return;
  }
  // Kept apart from the status: a version that is too old fails the link, yet the successful start
  // still has to be matched by WSACleanup.
  started_ = true;
  const BYTE major = LOBYTE(data.wVersion);
  const BYTE minor = HIBYTE(data.wVersion);
  // The low byte holds the major version. 1.0 fails because minor 0 is below 1, while 1.1 and 2.0
  // pass.
  if (major < kOldestMajor || (major == kOldestMajor && minor < kOldestMinor)) startupStatus_ = NETLINK_FAILED;
}

DeviceNetSocketC::~DeviceNetSocketC() {
  // The socket has to be closed while Windows Sockets is still running, so this comes before
  // WSACleanup.
  Close();
  if (started_) WSACleanup();
}

long DeviceNetSocketC::Connect(const char* address) {
  if (startupStatus_ != 0) return startupStatus_;
  // A longer text would connect to a name cut short: refused.
  if (!address || std::strlen(address) > NETLINK_ADDRESS_MAX) return NETLINK_FAILED;
  // Lets the same object connect again without leaving its earlier socket open.
  Close();
  socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket_ == INVALID_SOCKET) return NETLINK_FAILED;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  // Port 0 with any local address lets the system choose both.
  if (bind(socket_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    Close();
    return NETLINK_FAILED;
  }
  sockaddr_in destination{};
  destination.sin_family = AF_INET;
  destination.sin_port = htons(NETLINK_PORT);
  if (!ResolveAddress(address, &destination.sin_addr)) {
    Close();
    return NETLINK_FAILED;
  }

  // Stops once another attempt as long as the first would overrun the budget.
  const DWORD start = GetTickCount();
  // If the first attempt fails after 21000 ms, 21000 + 21000 exceeds 30000, so the loop gives up
  // and sleeps the remaining 9000 ms. If each attempt takes 1000 ms, with 1000 ms of waiting
  // between them, they fail at 1000, 3000 and so on, and the one ending at 29000 is the last.
  DWORD firstFailure = 0;
  bool failedBefore = false;
  while (connect(socket_, reinterpret_cast<const sockaddr*>(&destination), sizeof destination) != 0) {
    // Unsigned subtraction stays correct when the tick count wraps around to 0.
    const DWORD elapsed = GetTickCount() - start;
    if (!failedBefore) {
      firstFailure = elapsed;
      failedBefore = true;
    }
    if (elapsed + firstFailure >= NETLINK_CONNECT_BUDGET_MS) {
      Close();
      const DWORD spent = GetTickCount() - start;
      if (spent < NETLINK_CONNECT_BUDGET_MS) Sleep(NETLINK_CONNECT_BUDGET_MS - spent);
      return NETLINK_FAILED;
    }
    Sleep(NETLINK_CONNECT_RETRY_MS);
  }
  // Has to come before the transfer time-outs are set, because it uses shorter ones of its own. If
  // it raises, the socket stays open until the next Close, Connect or the destructor.
  CheckConnectionStatus(start);
  SetTimeouts(NETLINK_TRANSFER_TIMEOUT_MS);
  return 0;
}

void DeviceNetSocketC::CheckConnectionStatus(DWORD start) {
  const DWORD elapsed = GetTickCount() - start;
  // A time-out of 0 would mean no limit: at least 1 ms is left.
  SetTimeouts(elapsed < NETLINK_CONNECT_BUDGET_MS ? NETLINK_CONNECT_BUDGET_MS - elapsed : 1);
  std::vector<uint8_t> payload;
  ReceiveMessage(payload);
  if (payload.size() < kReadyLength) SDKThrow(SDK_ERR_OUT_OF_ORDER);
  if (payload[kReadyStatusOffset] != 0) SDKThrow(SDK_ERR_DEVICE_BUSY);
}

void DeviceNetSocketC::SetTimeouts(DWORD milliseconds) {
  const char* value = reinterpret_cast<const char*>(&milliseconds);
  setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, value, sizeof milliseconds);
  setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, value, sizeof milliseconds);
}

long DeviceNetSocketC::Close() {
  if (socket_ != INVALID_SOCKET) closesocket(socket_);
  // Marks the socket as gone, so that a second call does not close the same handle again and
  // IsConnected answers false.
  socket_ = INVALID_SOCKET;
  return 0;
}

// The scanner's answer is left on the connection; the caller has to read it before any other
// reply, as KRV400IoC::Write does.
void DeviceNetSocketC::OpenSession() {
  SendRaw(BuildPacket12(NETLINK_TYPE_SESSION, NETLINK_SESSION_OPEN, 0, 0, NETLINK_SESSION_OPEN_PAYLOAD));
}

void DeviceNetSocketC::CloseSession() { SendRaw(BuildPacket12(NETLINK_TYPE_SESSION, NETLINK_SESSION_CLOSE, 0, 0, {})); }

long DeviceNetSocketC::SendCommand(uint8_t type, std::span<const uint8_t> data) {
  // The expected reply length goes out with the message and stays set afterwards, so it also
  // applies to the next command unless it is changed.
  SendRaw(BuildPacket20(type, 0, 0, 0, data));
  return 0;
}

long DeviceNetSocketC::Read(std::span<uint8_t> buffer) {
  // A buffered message that is not empty has unread bytes left, because it is cleared as soon as
  // the last one is taken.
  if (!buffered_.empty()) {
    // After 4 bytes of a 10-byte message, a read of 7 fails and leaves the position at 4, while a
    // read of 6 takes the rest. One read does not join two messages.
    if (buffer.size() > buffered_.size() - readPosition_) return NETLINK_FAILED;
    std::copy_n(buffered_.begin() + static_cast<long>(readPosition_), buffer.size(), buffer.begin());
    readPosition_ += buffer.size();
    if (readPosition_ == buffered_.size()) {
      buffered_.clear();
      readPosition_ = 0;
    }
    return static_cast<long>(buffer.size());
  }
  std::vector<uint8_t> payload;
  ReceiveMessage(payload);
  // An empty message answers 0 whatever size was asked for, and the buffer is not touched.
  if (payload.empty()) return 0;
  const size_t copied = std::min(buffer.size(), payload.size());
  std::copy_n(payload.begin(), copied, buffer.begin());
  if (copied < payload.size()) {
    buffered_ = std::move(payload);
    readPosition_ = copied;
  }
  // Also true for an empty buffer: nothing is copied, and the whole message waits in the buffer
  // with the position at 0.
  if (copied == buffer.size()) return static_cast<long>(copied);
  // Here the message had at least one byte and fewer than asked for, so the first byte of the
  // buffer is the scanner's.
  return buffer[0] == kShortReplyMark ? KRV_ERR_SHORT_REPLY : SDK_ERR_OUT_OF_ORDER;
}

long DeviceNetSocketC::ReceiveMessage(std::vector<uint8_t>& payload) {
  std::array<uint8_t, NETLINK_HEADER_SIZE> header;
  RecvExactly(header);
  const uint32_t length = NetLinkPacketHeader::PayloadLengthOf(header);
  // Tested before any payload is received, so an excessive length ends the transfer with only the
  // header read.
  if (length > NETLINK_PAYLOAD_MAX) SDKThrow(SDK_ERR_OUT_OF_ORDER);
  payload.clear();
  while (payload.size() < length) {
    const size_t received = payload.size();
    // A payload of 150000 bytes, where the limit admits it, is received as 65536, 65536 and 18928
    // bytes.
    const size_t piece = std::min<size_t>(length - received, kReceivePiece);
    payload.resize(received + piece);
    // The span is made anew after each resize, since growing the vector may move its storage.
    RecvExactly(std::span<uint8_t>(payload).subspan(received, piece));
  }
  return 0;
}

// The loop ends because RecvRaw answers at least 1 or raises; an answer of 0 would make it run
// forever. An empty buffer receives nothing.
void DeviceNetSocketC::RecvExactly(std::span<uint8_t> buffer) {
  size_t received = 0;
  while (received < buffer.size()) received += static_cast<size_t>(RecvRaw(buffer.subspan(received)));
}

long DeviceNetSocketC::SendRaw(std::span<const uint8_t> bytes) {
  const int sent = send(socket_, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0);
  if (sent == SOCKET_ERROR) {
    // The error code has to be fetched directly after the send, before another socket call can
    // replace it.
    if (const long failure = TransferFailureOf(WSAGetLastError())) SDKThrow(failure);
  }
  return sent;
}

long DeviceNetSocketC::RecvRaw(std::span<uint8_t> buffer) {
  const int received = recv(socket_, reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()), 0);
  if (received > 0) return received;
  // A receive of 0 bytes: the scanner closed the connection.
  const long failure = received == 0 ? 0 : TransferFailureOf(WSAGetLastError());
  SDKThrow(failure != 0 ? failure : KRV_ERR_NOT_RESPONDING);
}

std::vector<uint8_t> DeviceNetSocketC::BuildPacket12(uint8_t type, uint8_t subtype, uint8_t flags, uint16_t field16,
                                                     std::span<const uint8_t> payload) {
  // Sized for header and payload together, so one send carries the message; with no payload it is
  // the header alone.
  std::vector<uint8_t> message(NETLINK_HEADER_SIZE + payload.size());
  NetLinkPacketHeader{type, subtype, flags, static_cast<uint32_t>(payload.size()), field16}.WriteTo(message);
  std::copy(payload.begin(), payload.end(), message.begin() + NETLINK_HEADER_SIZE);
  return message;
}

std::vector<uint8_t> DeviceNetSocketC::BuildPacket20(uint8_t type, uint8_t subtype, uint8_t flags, uint16_t field16,
                                                     std::span<const uint8_t> data) {
  std::vector<uint8_t> message(NETLINK_DATA_HEADER_SIZE + data.size());
  const std::span<uint8_t> bytes(message);
  const auto length = static_cast<uint32_t>(data.size());
  // The header's length counts the extension as well as the data, while the extension gives the
  // data alone. For 10 data bytes the 8-byte extension makes the header say 18 and the extension
  // 10, in a message of 30 bytes.
  NetLinkPacketHeader{type, subtype, flags, static_cast<uint32_t>(NETLINK_EXTENSION_SIZE) + length, field16}.WriteTo(
      bytes);
  NetLinkDataExtension{length, expectedReplyLength_}.WriteTo(bytes.subspan(NETLINK_HEADER_SIZE));
  std::copy(data.begin(), data.end(), message.begin() + NETLINK_DATA_HEADER_SIZE);
  return message;
}
