/*
 * Turns the argument list into a CommandLine in one pass from left to right, throwing
 * std::invalid_argument for the first argument it can't accept. Help and trace stand alone; every
 * other option must be in the list of value options and consumes the argument after it. Numbers go
 * through one range-checked reader. The one rule that spans options, that a network address or a
 * SCSI socket is given, can only be tested after the loop.
 */
#include "sim/options.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <stdexcept>

#include "aspi/scsi_bus.h"
#include "sim/fault_plan.h"

namespace krvsim {

const char kUsage[] =
    "usage: krvsim --model KR-2400|KR-3400|KR-4400 --listen ADDRESS [--port N]\n"
    "              [--scsi SOCKET [--target N]] [--sheets N] [--fault FAULT]...\n"
    "              [--chunk BYTES] [--pad BYTES] [--trace]\n"
    "  --listen   serve the network link on this IPv4 address (port 1865)\n"
    "  --scsi     serve the SCSI bus on this Unix socket ('@name': abstract)\n"
    "  --sheets   sheets in the feeder (50)\n"
    "  --fault    busy=WORD[,COUNT[,FIRST]]  reply=WORD,TEXT[,COUNT[,FIRST]]\n"
    "             ack=HEX[,COUNT]  stat=open|jam|empty|doublefeed|flatbed[,COUNT][,header]\n"
    "             jam=SHEET  doublefeed=SHEET  cancel=SHEET,REPLY  close=SHEET,REPLY\n"
    "             short=WORD[,FIRST]  short03=WORD[,FIRST]  silent[=WORD[,FIRST]]\n"
    "             ready=HEX|short[,COUNT]  slow=MS  interleave=alternate|front|back\n"
    "             strict  counters=GLASS,SIMPLEX,DUPLEX,ROLLER   ('_' is a blank)\n"
    "  --chunk    image bytes per IMG reply (32768)\n"
    "  --pad      pad bytes after every raw line (4)\n"
    "  --trace    print every received command with a time stamp\n";

namespace {

// The whole text must be decimal digits: from_chars skips no blanks and takes no sign here, and
// stopping early, as in "12k", fails the end test. A number too large for 32 bits sets error, so
// it can't wrap round into the range.
uint32_t Number(const std::string& option, const std::string& text, uint32_t min, uint32_t max) {
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    throw std::invalid_argument(option + ": " + text + " is not a number from " + std::to_string(min) + " to " +
                                std::to_string(max));
  }
  return value;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  SimSetup& s = line.setup;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    // Returns at once, so later arguments go unchecked and neither --listen nor --scsi is
    // demanded.
    if (option == "--help" || option == "-h") {
      line.help = true;
      return line;
    }
    if (option == "--trace") {
      s.options.trace = true;
      continue;
    }
    static const char* const kWithValue[] = {"--model", "--listen", "--port", "--scsi", "--target",
                                             "--sheets", "--fault", "--chunk", "--pad"};
    // Tested before the value is fetched, so a misspelt last option is reported as unknown, not as
    // lacking a value. An option added to the chain below must be listed here too.
    if (std::find(std::begin(kWithValue), std::end(kWithValue), option) == std::end(kWithValue)) {
      throw std::invalid_argument("unknown option " + option);
    }
    if (i + 1 >= args.size()) throw std::invalid_argument(option + ": needs a value");
    const std::string& value = args[++i];
    if (option == "--model") {
      if (!FindModel(value)) throw std::invalid_argument("--model: unknown model " + value);
      s.model = value;
    } else if (option == "--listen") {
      s.listen = value;
    } else if (option == "--port") {
      s.port = static_cast<uint16_t>(Number(option, value, 0, 65535));
    } else if (option == "--scsi") {
      s.scsiSocket = value;
    } else if (option == "--target") {
      s.scsiTarget = static_cast<uint8_t>(Number(option, value, 0, scsibus::kMaxTarget));
    } else if (option == "--sheets") {
      s.sheets = Number(option, value, 0, UINT32_MAX / 2);
    } else if (option == "--fault") {
      // The parsed result is dropped, and the text itself is stored. Repeated faults add up in
      // order, while a repeat of another value option replaces the earlier value.
      ParseFault(value);
      s.faults.push_back(value);
    } else if (option == "--chunk") {
      s.options.chunkBytes = Number(option, value, 1, kMaxChunkBytes);
    } else if (option == "--pad") {
      s.options.rawPadBytes = Number(option, value, 0, kMaxRawPadBytes);
    }
  }
  if (s.listen.empty() && s.scsiSocket.empty()) throw std::invalid_argument("give --listen or --scsi (or both)");
  return line;
}

}  // namespace krvsim
