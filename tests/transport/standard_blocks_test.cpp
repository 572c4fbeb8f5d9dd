// The SCSI command blocks, the INQUIRY data and the generic command blocks:
// their bytes exactly, their fields read back, and values that do not fit
// refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/raised_code.h"
#include "include/sdkscsi.h"
#include "transport/sdkgeneric.h"

namespace {

using zeftest::RaisedCode;
using Bytes = std::vector<uint8_t>;

// Compares command and data blocks with the bytes a device or serving side exchanges. Fields are
// set and the block's bytes copied out for comparison, or prepared bytes go in through Assign and
// the getters are read. The same blocks are then checked for refused values, which must leave the
// bytes as they were, and for the text of their dump. Numbers wider than a byte are stored high
// byte first throughout. Each case builds its own block, so the order of the cases does not
// matter.
Bytes Contents(const SDKCmdC& block) { return Bytes(block.GetBuffer(), block.GetBuffer() + block.GetLength()); }
// Copies the view into a vector, because std::span has no equality operator and EXPECT_EQ needs
// one.
Bytes Span(std::span<const uint8_t> bytes) { return Bytes(bytes.begin(), bytes.end()); }
// Takes the characters without a terminating NUL, so "TOVAK" is exactly five bytes and can be laid
// into a fixed field.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

struct BlockCase {
  const char* what;
  // The block lives only inside the function, so the bytes have to be returned as a copy and not
  // as a view.
  std::function<Bytes()> build;  // the block's bytes after its fields were set
  Bytes bytes;
};

TEST(StandardBlocksTest, CommandBlocksAreByteExact) {
  const BlockCase cases[] = {
      {"READ as built", [] { return Contents(ReadCDB()); }, {0x08, 0, 0, 0, 0, 0}},
      {"READ of 0x012345 bytes",
       [] {
         ReadCDB cdb;
         // The length fills bytes 2 to 4, high byte first: 0x012345 becomes 01 23 45.
         cdb.SetTransferLength(0x012345);
         return Contents(cdb);
       },
       {0x08, 0x00, 0x01, 0x23, 0x45, 0x00}},
      {"READ of the most bytes from LUN 5",
       [] {
         ReadCDB cdb;
         // The LUN sits in the top three bits of byte 1, so 5 becomes 5 << 5 = 0xA0. The length
         // set next must leave that byte alone.
         cdb.SetLun(5);
         cdb.SetTransferLength(SCSI_CDB6_MAX_TRANSFER);
         return Contents(cdb);
       },
       {0x08, 0xA0, 0xFF, 0xFF, 0xFF, 0x00}},
      {"SEND of 256 bytes",
       [] {
         SendCDB cdb;
         // 256 is 0x000100, so only the middle one of the three length bytes is set; a swapped
         // byte order would still pass here, which is why 0x012345 is used above.
         cdb.SetTransferLength(256);
         return Contents(cdb);
       },
       {0x0A, 0x00, 0x00, 0x01, 0x00, 0x00}},
      {"INQUIRY as built", [] { return Contents(InquiryCDB(SDKCdbNaming::Scsi)); }, {0x12, 0, 0, 0, 36, 0}},
      {"INQUIRY of a vital product data page",
       [] {
         InquiryCDB cdb(SDKCdbNaming::StillImage);
         cdb.SetEvpd(1);
         cdb.SetPageCode(0x80);
         // 111 is 0x6F and goes to byte 4, after the page code in byte 2 and the EVPD bit in byte
         // 1.
         cdb.SetAllocationLength(111);
         return Contents(cdb);
       },
       {0x12, 0x01, 0x80, 0x00, 0x6F, 0x00}},
      {"REQUEST SENSE of 14 bytes",
       [] {
         SenseCDB cdb;
         cdb.SetSenseLength(14);
         return Contents(cdb);
       },
       {0x03, 0x00, 0x00, 0x00, 0x0E, 0x00}},
      {"REQUEST SENSE with LUN and control bytes",
       [] {
         SenseCDB cdb;
         // This block takes the LUN as the whole of byte 1 and does not shift it: 0x20 arrives as
         // 0x20. The READ and SEND blocks take the plain number instead.
         cdb.SetLun(0x20);
         cdb.SetSenseLength(64);
         cdb.SetControlLink(0x01);
         return Contents(cdb);
       },
       {0x03, 0x20, 0x00, 0x00, 0x40, 0x01}},
      {"GenericCDB write",
       [] {
         GenericCDB cdb;
         cdb.SetOperationCode(SDK_GENERIC_WRITE);
         return Contents(cdb);
       },
       {0x00, 0x00, 0x00, 0x02}},
      {"CommandResult of a failed read",
       [] {
         CommandResult result;
         // A negative result is stored in two's complement over four bytes: -4431 is 0xFFFFEEB1.
         result.SetResult(-4431);
         // 65536 is 0x00010000 and fills the second four bytes.
         result.SetReadSize(65536);
         return Contents(result);
       },
       {0xFF, 0xFF, 0xEE, 0xB1, 0x00, 0x01, 0x00, 0x00}},
  };
  for (const BlockCase& c : cases) EXPECT_EQ(c.build(), c.bytes) << c.what;
}

TEST(StandardBlocksTest, BlocksCarryTheirNamesLengthsAndFixedFields) {
  const ReadCDB read;
  const SendCDB send;
  const InquiryCDB inquiry(SDKCdbNaming::Scsi);
  const InquiryData data(SDKCdbNaming::Scsi);
  const SenseCDB sense;
  const GenericCDB generic;
  const CommandResult result;
  const struct {
    // A reference, so that the differently typed blocks above fit one table without being copied
    // or sliced to their base.
    const SDKCmdC& block;
    const char* name;
    uint32_t length;
  } cases[] = {{read, "ReadCDB", 6},         {send, "SendCDB", 6},       {inquiry, "InquiryCDB", 6},
               {data, "InquiryData", 111},   {sense, "SenseCDB", 6},     {generic, "GenericCDB", 4},
               {result, "CommandResult", 8}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.block.GetName(), c.name);
    EXPECT_EQ(c.block.GetLength(), c.length) << c.name;
  }
  EXPECT_EQ(read.GetOperationCode(), SCSI_OP_READ);
  EXPECT_EQ(send.GetOperationCode(), SCSI_OP_SEND);
  EXPECT_EQ(inquiry.GetOperationCode(), SCSI_OP_INQUIRY);
  // A new INQUIRY asks for the standard 36 bytes, although InquiryData has room for 111.
  EXPECT_EQ(inquiry.GetAllocationLength(), SCSI_INQUIRY_STANDARD_LENGTH);
  EXPECT_EQ(sense.GetOperationCode(), SCSI_OP_REQUEST_SENSE);
  EXPECT_EQ(generic.GetOperationCode(), SDK_GENERIC_REPORT_RESULT);
}

TEST(StandardBlocksTest, InquiryDataReadBackFromTheDevicesBytes) {
  Bytes answer(SCSI_INQUIRY_DATA_LENGTH, 0);
  // The fields read below lie at byte 0 (device type 6), byte 2 (version), byte 3 (data format),
  // byte 4 (0x1F = 31 further bytes) and byte 7 (0x10).
  const Bytes header = {0x06, 0x00, 0x02, 0x02, 0x1F, 0x00, 0x00, 0x10};
  std::copy(header.begin(), header.end(), answer.begin());
  // The blanks are part of the layout: 8 characters of vendor, 16 of product and 4 of revision, 28
  // in all, which end at offset 36.
  const Bytes ids = Text("TOVAK   KR-4400         1.02");
  std::copy(ids.begin(), ids.end(), answer.begin() + 8);

  InquiryData data(SDKCdbNaming::Scsi);
  EXPECT_EQ(data.Assign(answer), SCSI_INQUIRY_DATA_LENGTH);
  EXPECT_EQ(data.GetDeviceType(), 6);
  EXPECT_EQ(data.GetVersion(), 2);
  EXPECT_EQ(data.GetDataFormat(), 2);
  EXPECT_EQ(data.GetExtraLength(), 31);
  EXPECT_EQ(data.GetMisc(), 0x10);
  // The getters give the whole field with its padding blanks; a caller that wants the bare name
  // has to trim it.
  EXPECT_EQ(Span(data.GetVendorId()), Text("TOVAK   "));
  EXPECT_EQ(Span(data.GetProductId()), Text("KR-4400         "));
  EXPECT_EQ(Span(data.GetProductRevision()), Text("1.02"));
}

TEST(StandardBlocksTest, InquiryDataFieldsLandAtTheirOffsets) {
  InquiryData data(SDKCdbNaming::StillImage);
  data.SetDeviceType(6);
  data.SetVersion(4);
  data.SetDataFormat(2);
  data.SetExtraLength(91);
  data.SetMisc(0x80);
  // Names shorter than their field are taken. The rest of the field stays zero and is not filled
  // with blanks, as the zeroed expected buffer shows.
  data.SetVendorId(Text("TOVAK"));
  data.SetProductId(Text("KR-2400"));
  data.SetProductRevision(Text("0.9"));
  Bytes expected(SCSI_INQUIRY_DATA_LENGTH, 0);
  const Bytes header = {6, 0, 4, 2, 91, 0, 0, 0x80};
  std::copy(header.begin(), header.end(), expected.begin());
  const Bytes vendor = Text("TOVAK"), product = Text("KR-2400"), revision = Text("0.9");
  std::copy(vendor.begin(), vendor.end(), expected.begin() + 8);
  std::copy(product.begin(), product.end(), expected.begin() + 16);
  std::copy(revision.begin(), revision.end(), expected.begin() + 32);
  EXPECT_EQ(Contents(data), expected);
}

TEST(StandardBlocksTest, CommandResultReadBackFromTheServingSidesBytes) {
  CommandResult result;
  // 0xFFFFED9A read as a signed number is -4710, and 0x00001000 is 4096.
  result.Assign(Bytes{0xFF, 0xFF, 0xED, 0x9A, 0x00, 0x00, 0x10, 0x00});
  EXPECT_EQ(result.GetResult(), -4710);
  EXPECT_EQ(result.GetReadSize(), 4096u);
  GenericCDB cdb;
  // Five bytes are given to a four-byte block. The first four make the operation code 1, and 0x99
  // is dropped without an error.
  cdb.Assign(Bytes{0x00, 0x00, 0x00, 0x01, 0x99});
  EXPECT_EQ(cdb.GetOperationCode(), SDK_GENERIC_READ) << "bytes past the block are not taken";
}

TEST(StandardBlocksTest, ValuesThatDoNotFitTheirFieldsAreRefused) {
  struct Case {
    const char* what;
    // The check for the raised code stands inside the function, while the block still exists; what
    // it returns shows that the refused write changed nothing.
    std::function<Bytes()> attempt;  // answers the bytes after the refused write
    Bytes bytes;
  } cases[] = {
      {"a transfer length past 24 bits",
       [] {
         ReadCDB cdb;
         // 0x1000000 is the first value that needs a 25th bit; 0xFFFFFF would still fit.
         EXPECT_EQ(RaisedCode([&] { cdb.SetTransferLength(0x1000000); }), SDK_ERR_NOT_SUPPORTED);
         return Contents(cdb);
       },
       {0x08, 0, 0, 0, 0, 0}},
      {"a LUN past 3 bits",
       [] {
         SendCDB cdb;
         EXPECT_EQ(RaisedCode([&] { cdb.SetLun(SCSI_CDB6_MAX_LUN + 1); }), SDK_ERR_NOT_SUPPORTED);
         return Contents(cdb);
       },
       {0x0A, 0, 0, 0, 0, 0}},
      {"a vendor name longer than its field",
       [] {
         InquiryData data(SDKCdbNaming::Scsi);
         // Ten characters for a field of eight: the name is refused as a whole and not cut to
         // "TOVAK CO", so the field keeps its zeros.
         EXPECT_EQ(RaisedCode([&] { data.SetVendorId(Text("TOVAK CORP")); }), SDK_ERR_NOT_SUPPORTED);
         return Span(data.GetVendorId());
       },
       Bytes(8, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.attempt(), c.bytes) << c.what;
}

// The dump shows the names each transport gives the reserved fields.
std::string Names(const SDKCmdC& block) {
  std::string all;
  // Joining the lines lets one find search the whole dump, and the line breaks keep text of
  // neighbouring lines from forming a name.
  for (const std::string& line : block.Dump()) all += line + "\n";
  return all;
}

TEST(StandardBlocksTest, EachTransportNamesTheReservedFieldsOfTheInquiryBlocks) {
  const struct {
    SDKCdbNaming naming;
    std::vector<const char*> names;
  } cases[] = {
      {SDKCdbNaming::Scsi, {"reserved_534", "reserved_536", "reserved_541", "reserved_545", "reserved_550"}},
      {SDKCdbNaming::StillImage, {"reserved_627", "reserved_629", "reserved_634", "reserved_638", "reserved_643"}},
  };
  for (const auto& c : cases) {
    // The dumps of the command and of the data are searched together, so a name is found whichever
    // of the two blocks carries it.
    const std::string dump = Names(InquiryCDB(c.naming)) + Names(InquiryData(c.naming));
    for (const char* name : c.names) EXPECT_NE(dump.find(name), std::string::npos) << name;
  }
  EXPECT_NE(Names(ReadCDB()).find("reserved_58"), std::string::npos);
  EXPECT_NE(Names(SendCDB()).find("reserved_76"), std::string::npos);
  EXPECT_NE(Names(SenseCDB()).find("reserved_991"), std::string::npos);
}

TEST(StandardBlocksTest, TheDumpOfAReadCommand) {
  ReadCDB cdb;
  cdb.SetLun(1);
  cdb.SetTransferLength(0x012345);
  // A row gives offset, kind or size, name, decimal value, hex bytes and characters. LUN 1 appears
  // as 0x20 in its byte and as 1 in its bit row. 0x012345 is 74565, and its bytes 01 23 45 print
  // as ".#E", with a dot for the unprintable one.
  const std::vector<std::string> expected = {
      "0   byte  OperationCode             8          08          .",
      "1   btfld                                      20           ",
      "1   bit   LUN                       1          ",
      "2   3     TransferLength            74565      01 23 45    .#E",
      "5   1     reserved_58                          00          .",
  };
  EXPECT_EQ(cdb.Dump(), expected);
}

}  // namespace
