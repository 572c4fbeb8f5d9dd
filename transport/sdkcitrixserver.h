// The session side of the Citrix virtual channel: inside an ICA session the
// driver reaches the scanner of the ICA client machine through the channel
// that the client's virtual driver (sdkcitrixclient.h) opened. Messages of
// the caller's thread are carried by two threads: the writer writes the
// outgoing queue's pieces to the channel, the reader reads framed messages
// into the incoming queue.
#pragma once

#include "transport/sdkcitrixbase.h"

class CCitrixServer : public CCitrixBase {
 public:
  CCitrixServer();
  ~CCitrixServer() override;

  // Whether this process runs in an ICA session: the WinFrame API is there
  // and the session has a client machine.
  static bool IsICASession();

  // Opens the channel to the client machine and starts the threads: 0, or -1
  // without the API, outside an ICA session, or when the client machine has
  // no such channel or gives no usable maximum write size. 0 when open.
  long Open();
  // Stops the threads and closes the channel; nothing when closed.
  void Close();
  void Stop() override { Close(); }

 private:
  // Reads and writes of the channel: the length, or -1; a read that times
  // out SDK_ERR_NET_TIMEOUT.
  long RawWrite(const std::vector<uint8_t>& bytes);
  long RawRead(std::span<uint8_t> buffer, DWORD timeoutMs);
  // Waits on the channel until the piece has come; false once the channel
  // failed or stopped.
  bool ReadPiece(std::span<uint8_t> piece);
  // Run on the reader and the writer thread.
  static DWORD WINAPI ReaderProc(LPVOID self);
  static DWORD WINAPI WriterProc(LPVOID self);
  void ReaderBody();
  void WriterBody();
  bool StartThread(LPTHREAD_START_ROUTINE body, HANDLE& thread);
  static void Join(HANDLE& thread);
  void FreeAnswers();

  char channelName_[256] = "";
  LPSTR sessionAnswer_ = nullptr;
  PVOID queryAnswer_ = nullptr;
  HANDLE channel_ = nullptr;
  HANDLE reader_ = nullptr;
  HANDLE writer_ = nullptr;
};
