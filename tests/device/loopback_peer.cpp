// The scripted scanner end of the network link.
#include "device/loopback_peer.h"

#include <gtest/gtest.h>

#include <random>

namespace zeftest {

namespace {

// Plays the scanner with blocking sockets. LoopbackPeer binds a listener in its constructor; Serve
// starts a thread that accepts connections and passes each to the script as connection_;
// PeerConnection puts a header in front of what is sent and gathers what arrives into whole
// messages. The thread replaces connection_ at each accept, so a test reads it only after Join.
constexpr u_short kScannerPort = 1865;
constexpr size_t kHeaderSize = 12;

// Each byte is widened before its shift, as a plain int would run into its sign bit at 24. The
// caller makes sure that four bytes exist from `at` on; {0, 0, 1, 0x2C} gives 300.
uint32_t BigEndian32(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
         static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

sockaddr_in ScannerAddress(const std::string& ip) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kScannerPort);
  address.sin_addr.s_addr = inet_addr(ip.c_str());
  return address;
}

}  // namespace

uint32_t PeerMessage::DataLength() const { return payload.size() >= 4 ? BigEndian32(payload, 0) : 0; }

uint32_t PeerMessage::ExpectedReplyLength() const { return payload.size() >= 8 ? BigEndian32(payload, 4) : 0; }

// Data begins after the two four-byte lengths. Its size comes from the payload and not from the
// length field, so a test can compare the two.
std::vector<uint8_t> PeerMessage::Data() const {
  return payload.size() > 8 ? std::vector<uint8_t>(payload.begin() + 8, payload.end()) : std::vector<uint8_t>();
}

bool PeerConnection::SendRaw(const std::vector<uint8_t>& bytes) {
  // A send that took only part of the bytes counts as failed; the rest is not tried again.
  return send(socket_, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0) ==
         static_cast<int>(bytes.size());
}

bool PeerConnection::Send(const std::vector<uint8_t>& payload) {
  // The length goes into header bytes 6 to 9, highest first: 300 bytes of payload give 00 00 01
  // 2C.
  const auto length = static_cast<uint32_t>(payload.size());
  std::vector<uint8_t> message = {'I',
                                  'S',
                                  0x20,
                                  0,
                                  0,
                                  0x0C,
                                  static_cast<uint8_t>(length >> 24),
                                  static_cast<uint8_t>(length >> 16),
                                  static_cast<uint8_t>(length >> 8),
                                  static_cast<uint8_t>(length),
                                  0,
                                  0};
  message.insert(message.end(), payload.begin(), payload.end());
  return SendRaw(message);
}

bool PeerConnection::ReceiveExactly(uint8_t* bytes, size_t count) {
  size_t received = 0;
  // TCP may deliver a message in pieces, so this asks again for what is missing. A count of 0
  // succeeds without touching the socket, which is how an empty payload is received.
  while (received < count) {
    const int got = recv(socket_, reinterpret_cast<char*>(bytes + received), static_cast<int>(count - received), 0);
    if (got <= 0) return false;
    received += static_cast<size_t>(got);
  }
  return true;
}

bool PeerConnection::Receive(PeerMessage& message) {
  message.header.assign(kHeaderSize, 0);
  if (!ReceiveExactly(message.header.data(), kHeaderSize)) return false;
  message.payload.assign(BigEndian32(message.header, 6), 0);
  if (!ReceiveExactly(message.payload.data(), message.payload.size())) return false;
  // Kept only once its payload is complete, so a connection cut in the middle leaves no partial
  // message in the list.
  received_.push_back(message);
  return true;
}

void PeerConnection::ReceiveUntilClosed() {
  PeerMessage message;
  while (Receive(message)) {
  }
}

void PeerConnection::Close() {
  if (socket_ != INVALID_SOCKET) closesocket(socket_);
  socket_ = INVALID_SOCKET;
}

std::string BindFreeLoopbackAddress(const std::function<bool(const std::string&)>& bind) {
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<int> part(1, 254);
  for (int attempt = 0; attempt < 64; ++attempt) {
    const std::string address =
        "127." + std::to_string(part(random)) + "." + std::to_string(part(random)) + "." + std::to_string(part(random));
    if (bind(address)) return address;
  }
  // Records the failure but does not stop the test, so an address still has to be returned.
  ADD_FAILURE() << "no loopback address with a free scanner port";
  return "127.0.0.1";
}

std::string UnusedLoopbackAddress() {
  return BindFreeLoopbackAddress([](const std::string& ip) {
    const SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const sockaddr_in address = ScannerAddress(ip);
    const bool free = bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // The probe never listens and is closed again, so a connect to this address finds no one
    // there.
    closesocket(probe);
    return free;
  });
}

LoopbackPeer::LoopbackPeer() {
  WSADATA data;
  // Must come before the first socket call. Windows Sockets counts its start-ups, so the
  // destructor's WSACleanup undoes just this one.
  EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  address_ = BindFreeLoopbackAddress([this](const std::string& ip) {
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const sockaddr_in address = ScannerAddress(ip);
    if (bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && listen(listener_, 4) == 0)
      return true;
    // A socket that failed to bind or listen is given up, and the next address starts with a new
    // one. On success listener_ stays open for Serve.
    closesocket(listener_);
    listener_ = INVALID_SOCKET;
    return false;
  });
}

LoopbackPeer::~LoopbackPeer() {
  // Closing from here ends a script blocked in a receive or an accept.
  closesocket(listener_);
  const SOCKET accepted = accepted_.exchange(INVALID_SOCKET);
  if (accepted != INVALID_SOCKET) closesocket(accepted);
  // Joining comes after both closes, as a blocked script would otherwise never end, and before
  // WSACleanup, as the thread may still be using its sockets.
  Join();
  WSACleanup();
}

void LoopbackPeer::Serve(std::function<void(PeerConnection&)> script, int connections) {
  // Assigning to a std::thread that is still joinable ends the program, so the previous script has
  // to finish first.
  Join();
  thread_ = std::thread([this, script = std::move(script), connections] {
    for (int i = 0; i < connections; ++i) {
      const SOCKET accepted = accept(listener_, nullptr, nullptr);
      if (accepted == INVALID_SOCKET) return;
      // Published before the script runs, so that the destructor can close the socket under a
      // waiting receive.
      accepted_ = accepted;
      connection_ = PeerConnection(accepted);
      script(connection_);
    }
  });
}

void LoopbackPeer::Join() {
  if (thread_.joinable()) thread_.join();
}

const std::vector<uint8_t>& ReadyPayload() {
  static const std::vector<uint8_t> ready = {0x00, 0x00, 0x00, 0x00};
  return ready;
}

std::function<void(PeerConnection&)> AnswerInTurn(std::vector<std::vector<uint8_t>> answers) {
  return [answers = std::move(answers)](PeerConnection& c) {
    c.Send(ReadyPayload());
    for (const std::vector<uint8_t>& answer : answers) {
      PeerMessage message;
      // Each answer waits for a message; if the connection ends early, the remaining answers are
      // dropped.
      if (!c.Receive(message)) return;
      c.Send(answer);
    }
    c.ReceiveUntilClosed();
  };
}

}  // namespace zeftest
