// The command exchange byte by byte over the scripted transport: session
// opening, command header and data block, the reply header's checks, the
// busy retry and the reply data block.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "device/scripted_driver.h"

namespace {

using zeftest::AsBytes;
using zeftest::AsText;
using zeftest::ExchangeTest;
using zeftest::RaisedCode;
using zeftest::ReplyHeader;

// The hexadecimal escape ends before X because X is no hexadecimal digit, which makes this two
// bytes. The second byte is the session letter that the caller passes to Command or Exchange.
const std::string kOpenScan = "\x1CX";
const std::vector<uint8_t> kAccept = {KRV_ACK_ACCEPT};

// The header is 12 bytes: the four-character word, the letter x and seven hexadecimal digits for
// the size of the block that follows, here 100 bytes as 0000064. The block goes out in a write of
// its own, and the reply header is always read as 64 bytes.
TEST_F(ExchangeTest, ParaWritesHeaderThenTheDataBlock) {
  const std::vector<uint8_t> block(100, 0x5A);
  driver_.ScriptRead(kAccept);
  driver_.ScriptRead(ReplyHeader("PARA"));
  std::string reply;
  driver_.Exchange('X', "PARA", reply, block);
  EXPECT_EQ(WrittenTexts(), (std::vector<std::string>{kOpenScan, "PARAx0000064", AsText(block)}));
  EXPECT_EQ(driver_.CallTexts(),
            (std::vector<std::string>{"LockDevice", "Write 2", "Read 1", "Write 12", "Write 100", "Read 64"}));
  EXPECT_EQ(reply, AsText(ReplyHeader("PARA")));
}

// INFO and CAPA share one opening, so a single accept byte is scripted for both. After "FIN " the
// next command opens again with its own letter, here Z.
TEST_F(ExchangeTest, ASessionOpensBeforeTheFirstCommandAndAfterFinishOnly) {
  std::string reply;
  driver_.ScriptRead(kAccept);
  driver_.ScriptRead(ReplyHeader("INFO"));
  driver_.Command('X', "INFO", reply);
  driver_.ScriptRead(ReplyHeader("CAPA"));
  driver_.Command('X', "CAPA", reply);
  driver_.ScriptRead(ReplyHeader("FIN "));
  driver_.SendFinish();
  driver_.ScriptRead(kAccept);
  driver_.ScriptRead(ReplyHeader("RESA"));
  driver_.Command('Z', "RESA", reply);
  EXPECT_EQ(WrittenTexts(), (std::vector<std::string>{kOpenScan, "INFOx0000000", "CAPAx0000000", "FIN x0000000",
                                                      "\x1CZ", "RESAx0000000"}));
}

// No accept byte is scripted here. If "FIN " opened a session, its opening would appear among the
// writes.
TEST_F(ExchangeTest, FinishNeverOpensASession) {
  driver_.ScriptRead(ReplyHeader("FIN "));
  driver_.SendFinish();
  driver_.ScriptRead(ReplyHeader("FIN "));
  driver_.SendFinish();
  EXPECT_EQ(WrittenTexts(), (std::vector<std::string>{"FIN x0000000", "FIN x0000000"}));
}

TEST_F(ExchangeTest, BusySendsTheWholeCommandAgainAfterAPause) {
  const std::vector<uint8_t> block = AsBytes("#ADF");
  driver_.ScriptRead(kAccept);
  // The busy token counts wherever it stands among the tokens, as the second reply shows with #pst
  // before it. Two busy replies cost 400 ms in all. Header and data block are both repeated, since
  // the scanner gets a complete new command each time.
  driver_.ScriptRead(ReplyHeader("PARA", 'x', "0000000", "#nrdBUSY"));
  driver_.ScriptRead(ReplyHeader("PARA", 'x', "0000000", "#pst#nrdBUSY"));
  driver_.ScriptRead(ReplyHeader("PARA"));
  const DWORD before = GetTickCount();
  std::string reply;
  driver_.Exchange('X', "PARA", reply, block);
  EXPECT_EQ(GetTickCount() - before, 400u);
  EXPECT_EQ(WrittenTexts(), (std::vector<std::string>{kOpenScan, "PARAx0000004", "#ADF", "PARAx0000004", "#ADF",
                                                      "PARAx0000004", "#ADF"}));
}

TEST_F(ExchangeTest, BusyEndsWhenARunningScanIsStopped) {
  driver_.ScriptRead(kAccept);
  driver_.ScriptRead(ReplyHeader("STAT", 'x', "0000000", "#nrdBUSY"));
  driver_.SetScanning(true);
  // The stop is noted before the command starts, and the command is still sent once. The flag is
  // looked at when the busy reply would lead to a retry, which then raises the cancel code instead
  // of sending STAT again.
  driver_.OnStopRequested(0);
  std::string reply;
  EXPECT_EQ(RaisedCode([&] { driver_.Command('X', "STAT", reply); }), SDK_ERR_CANCELLED);
  EXPECT_EQ(WrittenTexts(), (std::vector<std::string>{kOpenScan, "STATx0000000"}));
}

TEST_F(ExchangeTest, AStopOutsideAScanLeavesTheRetryGoing) {
  // SetScanning was not called, so the request to cancel does not end the retry and the second
  // STAT goes out as usual.
  driver_.OnCancelRequested(0);
  driver_.ScriptRead(kAccept);
  driver_.ScriptRead(ReplyHeader("STAT", 'x', "0000000", "#nrdBUSY"));
  driver_.ScriptRead(ReplyHeader("STAT"));
  std::string reply;
  driver_.Command('X', "STAT", reply);
  EXPECT_EQ(WrittenTexts(), (std::vector<std::string>{kOpenScan, "STATx0000000", "STATx0000000"}));
}

TEST_F(ExchangeTest, TheReplyWordCancelRaisesBeforeAnyToken) {
  driver_.ScriptRead(kAccept);
  // The reply also carries the busy token. If tokens were looked at before the reply word, the
  // command would be sent again instead of raising.
  driver_.ScriptRead(ReplyHeader("CAN ", 'x', "0000000", "#nrdBUSY"));
  std::string reply;
  EXPECT_EQ(RaisedCode([&] { driver_.Command('X', "CAN ", reply); }), SDK_ERR_CANCELLED);
  EXPECT_EQ(WrittenTexts(), (std::vector<std::string>{kOpenScan, "CAN x0000000"}));
}

TEST_F(ExchangeTest, TheLengthLetterGivesTheDataBlockSize) {
  struct Case {
    char letter;
    size_t bytes;
  };
  // The same seven digits mean 10 bytes after d and 16 after x. Each round ends with "FIN " so
  // that the next one opens a session and uses up its own accept byte.
  for (const Case c : {Case{'d', 10}, Case{'x', 16}}) {
    driver_.ClearCalls();
    driver_.ScriptRead(kAccept);
    driver_.ScriptRead(ReplyHeader("INFO", c.letter, "0000010"));
    const std::string data(c.bytes, 'v');
    driver_.ScriptRead(AsBytes(data));
    std::string reply;
    driver_.Command('X', "INFO", reply);
    EXPECT_EQ(driver_.CallTexts().back(), "Read " + std::to_string(c.bytes)) << c.letter;
    EXPECT_EQ(reply, data) << c.letter;
    driver_.ScriptRead(ReplyHeader("FIN "));
    driver_.SendFinish();
  }
}

// With a length of 0 the caller gets the 64 header bytes, so tokens such as #lft can still be read
// from the reply. With a data block the reply holds the block instead.
TEST_F(ExchangeTest, AnEmptyDataBlockIsNotReadAndTheReplyIsTheHeader) {
  driver_.ScriptRead(kAccept);
  driver_.ScriptRead(ReplyHeader("TRDT", 'x', "0000000", "#lft"));
  std::string reply;
  driver_.Command('X', "TRDT", reply);
  EXPECT_EQ(driver_.CallTexts(), (std::vector<std::string>{"LockDevice", "Write 2", "Read 1", "Write 12", "Read 64"}));
  EXPECT_EQ(reply, AsText(ReplyHeader("TRDT", 'x', "0000000", "#lft")));
}

TEST_F(ExchangeTest, AnAnnouncedLengthBeyondAnyTransportIsNotRead) {
  driver_.ScriptRead(kAccept);
  // Hexadecimal ffffffe is 268435454 bytes. The length is refused before a read is tried: the last
  // calls are the header read and the release of the device.
  driver_.ScriptRead(ReplyHeader("INFO", 'x', "ffffffe"));
  std::string reply;
  EXPECT_EQ(RaisedCode([&] { driver_.Command('X', "INFO", reply); }), SDK_ERR_OUT_OF_ORDER);
  const std::vector<std::string> calls = driver_.CallTexts();
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()), (std::vector<std::string>{"Read 64", "UnlockDevice"}));
}

// The device is locked before the opening bytes are written and the count stays at 1 over later
// commands, so the hold belongs to the session and not to the single command. A successful "FIN "
// releases it.
TEST_F(ExchangeTest, ASessionHoldsTheDeviceFromItsFirstCommandToItsFinish) {
  std::string reply;
  driver_.ScriptRead(kAccept);
  driver_.ScriptRead(ReplyHeader("INFO"));
  driver_.Command('X', "INFO", reply);
  EXPECT_EQ(driver_.GetLockCount(), 1);
  driver_.ScriptRead(ReplyHeader("CAPA"));
  driver_.Command('X', "CAPA", reply);
  EXPECT_EQ(driver_.GetLockCount(), 1);
  driver_.ScriptRead(ReplyHeader("FIN "));
  driver_.SendFinish();
  EXPECT_EQ(driver_.GetLockCount(), 0);
  // A "FIN " outside a session holds the device for itself only.
  driver_.ScriptRead(ReplyHeader("FIN "));
  driver_.SendFinish();
  EXPECT_EQ(driver_.CallTexts(), (std::vector<std::string>{"LockDevice", "Write 2", "Read 1", "Write 12", "Read 64",
                                                           "Write 12", "Read 64", "Write 12", "Read 64", "UnlockDevice",
                                                           "LockDevice", "Write 12", "Read 64", "UnlockDevice"}));
}

TEST_F(ExchangeTest, AFailedCommandGivesTheSessionsHoldUp) {
  std::string reply;
  driver_.ScriptRead(kAccept);
  driver_.ScriptRead(ReplyHeader("INFO"));
  driver_.Command('X', "INFO", reply);
  // An error token raises its code and drops the lock, but does not close the session. Lock and
  // session are separate states: the next command must lock again and must not send the opening,
  // which is why no accept byte is scripted for it.
  driver_.ScriptRead(ReplyHeader("CAPA", 'x', "0000000", "#errFB  LTF "));
  EXPECT_EQ(RaisedCode([&] { driver_.Command('X', "CAPA", reply); }), KRV_ERR_LAMP_FATAL);
  EXPECT_EQ(driver_.GetLockCount(), 0);
  // The session is still open: the next command takes the device again
  // without opening one.
  driver_.ClearCalls();
  driver_.ScriptRead(ReplyHeader("CAPA"));
  driver_.Command('X', "CAPA", reply);
  EXPECT_EQ(driver_.CallTexts(), (std::vector<std::string>{"LockDevice", "Write 12", "Read 64"}));
  EXPECT_EQ(driver_.GetLockCount(), 1);
}

TEST_F(ExchangeTest, TheDriversEndGivesAnUnfinishedSessionsHoldUp) {
  std::string reply;
  driver_.ScriptRead(kAccept);
  driver_.ScriptRead(ReplyHeader("INFO"));
  driver_.Command('X', "INFO", reply);
  // No "FIN " was sent, so the lock is still held here. Ending the driver has to release it, or
  // the device would stay taken.
  driver_.OnEndDriver();
  EXPECT_EQ(driver_.GetLockCount(), 0);
}

struct AckCase {
  std::vector<uint8_t> answer;  // empty: the read delivers nothing
  bool simulated;
  // The code that the command raises, or 0 when it raises none.
  long code;
};

// GoogleTest finds this function by argument lookup and uses it to print the parameter of a case,
// instead of dumping its bytes.
void PrintTo(const AckCase& c, std::ostream* out) {
  *out << (c.answer.empty() ? std::string("nothing") : std::to_string(c.answer[0]))
       << (c.simulated ? " simulated" : "");
}

class SessionAckTest : public ExchangeTest, public ::testing::WithParamInterface<AckCase> {};

TEST_P(SessionAckTest, TheAnswerToTheOpeningDecides) {
  const AckCase& c = GetParam();
  driver_.SetStateFlag(c.simulated ? 1 : 0);
  driver_.ScriptRead(c.answer);
  // Scripted for the cases that get past the opening. A refused or unreadable answer raises before
  // this reply is wanted.
  driver_.ScriptRead(ReplyHeader("INFO"));
  std::string reply;
  EXPECT_EQ(RaisedCode([&] { driver_.Command('X', "INFO", reply); }), c.code);
}

INSTANTIATE_TEST_SUITE_P(Answers, SessionAckTest,
                         ::testing::Values(AckCase{{0x06}, false, 0}, AckCase{{0x15}, false, KRV_ERR_SESSION_REFUSED},
                                           AckCase{{0x00}, false, SDK_ERR_OUT_OF_ORDER},
                                           AckCase{{}, false, SDK_ERR_OUT_OF_ORDER},
                                           // A simulated device's answer is not looked at.
                                           AckCase{{0x15}, true, 0}, AckCase{{}, true, 0}));

// A refusal leaves the session closed, so the next command sends the opening again. The refused
// INFO itself is never written, which is why the word appears once.
TEST_F(ExchangeTest, ARefusedSessionIsOpenedAgainByTheNextCommand) {
  driver_.ScriptRead({KRV_ACK_REFUSE});
  std::string reply;
  EXPECT_EQ(RaisedCode([&] { driver_.Command('X', "INFO", reply); }), KRV_ERR_SESSION_REFUSED);
  driver_.ScriptRead(kAccept);
  driver_.ScriptRead(ReplyHeader("INFO"));
  driver_.Command('X', "INFO", reply);
  EXPECT_EQ(WrittenTexts(), (std::vector<std::string>{kOpenScan, kOpenScan, "INFOx0000000"}));
}

TEST_F(ExchangeTest, AFailedFinishLeavesTheSessionOpen) {
  std::string reply;
  driver_.ScriptRead(kAccept);
  driver_.ScriptRead(ReplyHeader("INFO"));
  driver_.Command('X', "INFO", reply);
  // The reply word UNKN raises before the session is marked closed. CAPA therefore follows without
  // an opening, and an extra accept byte would be taken for its reply.
  driver_.ScriptRead(ReplyHeader("UNKN"));
  EXPECT_EQ(RaisedCode([&] { driver_.SendFinish(); }), KRV_ERR_UNKNOWN_REQUEST);
  driver_.ScriptRead(ReplyHeader("CAPA"));
  driver_.Command('X', "CAPA", reply);
  EXPECT_EQ(WrittenTexts(), (std::vector<std::string>{kOpenScan, "INFOx0000000", "FIN x0000000", "CAPAx0000000"}));
}

TEST_F(ExchangeTest, ATransportErrorPassesToTheCaller) {
  driver_.ScriptFailure("Write", KRV_ERR_NOT_RESPONDING);
  std::string reply;
  EXPECT_EQ(RaisedCode([&] { driver_.Command('X', "INFO", reply); }), KRV_ERR_NOT_RESPONDING);
}

// Transact is the bare exchange below the session handling: no lock and no opening. The reply
// announces hexadecimal 40, or 64 bytes, and these are left for the caller to read.
TEST_F(ExchangeTest, TransactOpensNoSessionAndReadsNoDataBlock) {
  driver_.ScriptRead(ReplyHeader("PARA", 'x', "0000040"));
  std::string reply;
  driver_.Transact("PARA", reply, AsBytes("#ADF"));
  EXPECT_EQ(driver_.CallTexts(), (std::vector<std::string>{"Write 12", "Write 4", "Read 64"}));
}

TEST_F(ExchangeTest, AnImageBlockRequestAnswersTheReadOrTheCode) {
  std::string reply;
  driver_.ScriptRead(ReplyHeader("IMG ", 'x', "0000000", "#nrdBUSY"));
  driver_.ScriptRead(ReplyHeader("IMG ", 'x', "0000100", "#pst#typIMGA"));
  // The result is the size of the header read, 64, or an error code. Errors come back as the
  // return value and are not raised, so a caller has to check it. The announced 256 bytes of image
  // data are not read here. The busy reply is retried inside the call, hence four writes for three
  // requests.
  EXPECT_EQ(driver_.RequestImageBlock(reply), 64);
  EXPECT_EQ(reply, AsText(ReplyHeader("IMG ", 'x', "0000100", "#pst#typIMGA")));
  driver_.ScriptRead(ReplyHeader("IMG ", 'x', "0000000", "#errADF PJ  "));
  EXPECT_EQ(driver_.RequestImageBlock(reply), KRV_ERR_PAPER_JAM);
  driver_.ScriptFailure("Read", KRV_ERR_NOT_RESPONDING);
  EXPECT_EQ(driver_.RequestImageBlock(reply), KRV_ERR_NOT_RESPONDING);
  EXPECT_EQ(WrittenTexts(), (std::vector<std::string>{"IMG x0000000", "IMG x0000000", "IMG x0000000", "IMG x0000000"}));
}

TEST_F(ExchangeTest, AnImageBlockRequestEndsItsBusyRetryWhenTheScanIsStopped) {
  driver_.SetScanning(true);
  driver_.OnCancelRequested(0);
  driver_.ScriptRead(ReplyHeader("IMG ", 'x', "0000000", "#nrdBUSY"));
  std::string reply;
  // The cancel is returned like the other codes of this call, where Command would raise it.
  EXPECT_EQ(driver_.RequestImageBlock(reply), SDK_ERR_CANCELLED);
}

}  // namespace
