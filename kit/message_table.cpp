/*
 * Answers a request for a message text by copying a string into the caller's buffer. LkMessageText
 * chooses the source from the upper half of the code word: ModuleNames for a module-name request,
 * ErrorText and its constant table for other negative codes. An unknown code, an unknown id and a
 * code of zero all end as an empty string.
 */
#include "message_table.h"

#include <cstdint>

#include "lk1.h"
#include "module_names.h"
#include "text_copy.h"

namespace lk {
namespace {

struct ErrorEntry {
  int16_t code;
  const char* text;
};

// Every text fits the 127-byte buffers in which the module asks for them.
constexpr ErrorEntry kErrorTexts[] = {
    {-4400, "The scanner is reserved and not ready."},
    {-4401, "The feeder is out of paper."},
    {-4403, "No further information is available for this error."},
    {-4410, "The operation did not finish in time."},
    {-4426, "Paper jam. Clear the paper path and try again."},
    {-4429, "The scanner cover is open."},
    {-4431, "The scanner refused the command."},
    {-4433, "The operation is not available now or came out of order."},
    {-4437, "The scanner is busy or cannot be opened."},
    {-4464, "The side ended early."},
    {-4500, "Out of memory."},
    {-4501, "The operation or value is not supported."},
    {-4502, "The setting does not exist."},
    {-4505, "The file could not be removed."},
    {-4512, "The file could not be created or written."},
    {-4515, "The file could not be opened, or the program could not be run."},
    {-4522, "There is no more image data in this window."},
    {-4523, "The scanner reported an input/output error."},
    {-4526, "The operation was cancelled."},
    {-4536, "No matching scanner was found. Check the scanner selection."},
    {-4538, "The driver's entry point could not be found."},
    {-4546, "The file is missing or its format is wrong."},
    {-4556, "The SCSI request is still pending."},
    {-4557, "The SCSI request was aborted."},
    {-4558, "The SCSI request is not valid."},
    {-4559, "The SCSI host adapter is not valid."},
    {-4560, "The SCSI device is not installed."},
    {-4561, "The SCSI request failed."},
    {-4579, "The scanner is reserved by another computer."},
    {-4587, "The host does not accept this request now."},
    {-4602, "The preview does not handle this request."},
    {-4614, "The image processing could not be prepared."},
    {-4619, "A double feed was detected."},
    {-4629, "The scanner lock was released more often than it was taken."},
    {-4630, "The scanner lock was not granted in time."},
    {-4631, "The network could not be started."},
    {-4632, "A network socket could not be created."},
    {-4633, "The network port could not be bound."},
    {-4634, "The network port could not be opened for listening."},
    {-4635, "A network connection could not be accepted."},
    {-4636, "The network connection could not be made."},
    {-4637, "There is no network connection."},
    {-4638, "Sending over the network failed."},
    {-4639, "Receiving over the network failed."},
    {-4640, "The scanner sharing server did not greet as expected."},
    {-4641, "The other side closed the network connection."},
    {-4642, "The scanner sharing protocol does not match."},
    {-4643, "An unexpected scanner sharing request was received."},
    {-4644, "The network reply has the wrong length."},
    {-4646, "The network scanner name is not valid."},
    {-4648, "The scanner could not be shared under that name."},
    {-4649, "Nothing was received over the network in time."},
    {-4651, "Networking is switched off."},
    {-4680, "The preset name is empty."},
    {-4681, "No preset folder could be found."},
    {-4683, "The preset could not be imported."},
    {-4728, "A network read had to be repeated; the page was cancelled."},
    {-5012, "No image is attached."},
};

}  // namespace

// The request word 0xFF800000 | id asks for the name of module id.
constexpr uint32_t kModuleNameRequest = 0xFF800000u;

// Searches the table from the top and returns a string literal, which the caller must not free.
// The code has to be plain already: a status with its module id in the low half matches no entry.
const char* ErrorText(long code) {
  for (const ErrorEntry& entry : kErrorTexts) {
    if (entry.code == code) return entry.text;
  }
  return nullptr;
}

}  // namespace lk

// The code is a plain code (-4500, high half 0xFFFF), a status (the code in
// the high half, a module id in the low half) or a module-name request. The
// instance block is not needed: the texts are the same for every instance.
LK1_API long LkMessageText(long /*zero*/, void* /*block*/, long code, char* buffer, long size) {
  // Unsigned, so that the shift below fills with zeros instead of copies of the sign bit.
  const uint32_t word = static_cast<uint32_t>(code);
  std::string text;
  // This test has to come first, because a request is also negative as a 32-bit long. Taken as a
  // status, 0xFF800001 would give the code -128, which the table lacks, instead of the name of
  // module 1.
  if ((word & 0xFFFF0000u) == lk::kModuleNameRequest) {
    // Find returns its own copy, so another thread may rename the module while the text is being
    // copied out.
    text = lk::ModuleNames::Instance().Find(static_cast<long>(word & 0xFFFFu));
  } else if (code < 0) {
    const uint32_t high = word >> 16;
    // Both forms of -4500 meet here. The plain code is 0xFFFFEE6C, whose high half is 0xFFFF, and
    // is used as it is; the status 0xEE6C0001 has the high half 0xEE6C, which is -4500 once read
    // as a signed 16-bit number.
    const long plain = high == 0xFFFFu ? code : static_cast<int16_t>(high);
    // The null test matters, since a std::string must not be assigned from a null pointer.
    if (const char* found = lk::ErrorText(plain)) text = found;
  }
  return lk::CopyText(buffer, size, text.c_str());
}
