/*
 * Runs one scan from its arguments to the files on disk. The arguments become an ordered list of
 * settings, which are sent to the driver once it has started; then each window is opened, read to
 * its end and closed until the feeder is empty. While a window is read, the next module records
 * the tags the driver passes on, and these describe the side before its file is begun. The count
 * of finished sides decides whether an empty feeder is a failure or the normal end of the stack.
 */
#include "host/scancommand.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>

#include "host/modulehost.h"
#include "host/nextmodule.h"
#include "host/outputnames.h"
#include "host/sidefile.h"
#include "host/simscanner.h"
#include "host/tagclient.h"
#include "host/tagcommands.h"
#include "include/sdk.h"
#include "include/sdktiff.h"

namespace zefhost {

namespace {

// Failed is for a scan that was attempted, usage for arguments refused before a scanner or module
// is touched.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr uint32_t kDefaultSheets = 50;
// The host's buffer for each ZEF_DRV_DATA.
constexpr uint16_t kReadSize = 65535;
// ZEF_DRV_STACK's answer when the feeder has no paper now; otherwise a
// page is there, or the driver knows no feeder and the page start finds
// out.
constexpr long kNoPaperNow = 1;
constexpr long kAskFeederPage = 1;
// The end of a window's data.
constexpr long kNoMoreData = -4522;
// The tag the next module is told for a back side.
constexpr uint16_t kTagBackSide = 1791;

struct ScanOptions {
  std::string module;
  std::string device;
  bool scsi = false;
  // Settings in the order they are set.
  std::vector<std::string> settings;
  std::string pattern;
  FileFormat format = FileFormat::Tiff;
  TiffPacking packing = TiffPacking::None;
  uint32_t sheets = kDefaultSheets;
  std::vector<std::string> faults;
};

// The code of a module's answer, plain or in a status word.
long CodeOf(long status) {
  // Zero and positive answers are no errors and pass through unchanged.
  if (status >= 0 || SDKIsPlainCode(status)) return status;
  return SDKStatusCode(status);
}

[[noreturn]] void Usage(const std::string& why) { throw HostError(why); }

// Moves the caller's index on to the value, so that the argument loop does not read the value as
// an option.
std::string ValueOf(const std::vector<std::string>& args, size_t& i) {
  if (i + 1 >= args.size()) Usage(args[i] + " needs a value");
  return args[++i];
}

// Words must match exactly; one that is not in the table is a usage error that names the option.
template <class T, size_t N>
T Pick(const std::string& option, const std::string& word, const std::pair<const char*, T> (&words)[N]) {
  for (const auto& [name, value] : words) {
    if (word == name) return value;
  }
  Usage(option + " does not take " + word);
}

// Settings are appended in the order of the arguments, so a --set after --mode is also sent after
// it. Options with a field of their own, such as --format, simply keep the last value given.
ScanOptions ParseScanOptions(const std::vector<std::string>& args, const std::string& defaultModule) {
  ScanOptions o;
  o.module = defaultModule;
  static const std::pair<const char*, std::vector<std::string>> kModes[] = {
      {"lineart", {"SamplesPerPixel=1", "BitsPerSample=1", "PhotoMetric=0"}},
      {"gray", {"SamplesPerPixel=1", "BitsPerSample=8", "PhotoMetric=1"}},
      {"color", {"SamplesPerPixel=3", "BitsPerSample=8", "PhotoMetric=2"}},
  };
  static const std::pair<const char*, const char*> kSources[] = {
      {"flatbed", "ScanType=2"}, {"feeder", "ScanType=3"}, {"duplex", "ScanType=4"}};
  static const std::pair<const char*, const char*> kCompressions[] = {{"none", "Compression=1"},
                                                                       {"jpeg", "Compression=6"}};
  static const std::pair<const char*, FileFormat> kFormats[] = {
      {"tiff", FileFormat::Tiff}, {"jpeg", FileFormat::Jpeg}, {"raw", FileFormat::Raw}};
  static const std::pair<const char*, TiffPacking> kPackings[] = {
      {"none", TiffPacking::None}, {"lzw", TiffPacking::Lzw}, {"deflate", TiffPacking::Deflate}};
  for (size_t i = 0; i < args.size(); ++i) {
    // Bound before ValueOf moves the index, so a message still names the option and not its value.
    const std::string& a = args[i];
    if (a == "--module") {
      o.module = ValueOf(args, i);
    } else if (a == "--device") {
      o.device = ValueOf(args, i);
    } else if (a == "--scsi") {
      o.scsi = true;
    } else if (a == "--mode") {
      const std::vector<std::string> mode = Pick(a, ValueOf(args, i), kModes);
      o.settings.insert(o.settings.end(), mode.begin(), mode.end());
    } else if (a == "--resolution") {
      const std::string dpi = ValueOf(args, i);
      o.settings.push_back("XResolution=" + dpi);
      o.settings.push_back("YResolution=" + dpi);
    } else if (a == "--source") {
      o.settings.push_back(Pick(a, ValueOf(args, i), kSources));
    } else if (a == "--page-size") {
      o.settings.push_back("PageSize=" + ValueOf(args, i));
    } else if (a == "--compression") {
      o.settings.push_back(Pick(a, ValueOf(args, i), kCompressions));
    } else if (a == "--set") {
      o.settings.push_back(ValueOf(args, i));
    } else if (a == "-o") {
      o.pattern = ValueOf(args, i);
    } else if (a == "--format") {
      o.format = Pick(a, ValueOf(args, i), kFormats);
    } else if (a == "--tiff-compression") {
      o.packing = Pick(a, ValueOf(args, i), kPackings);
    } else if (a == "--sheets") {
      const std::string n = ValueOf(args, i);
      char* end = nullptr;
      const unsigned long sheets = strtoul(n.c_str(), &end, 10);
      // Trailing characters ("12x") are refused by the end pointer. A number too big for strtoul
      // comes back as the largest unsigned long, which the upper limit refuses.
      if (n.empty() || *end != '\0' || sheets > 100000) Usage("--sheets takes a number up to 100000, not " + n);
      o.sheets = static_cast<uint32_t>(sheets);
    } else if (a == "--sim-fault") {
      o.faults.push_back(ValueOf(args, i));
    } else {
      Usage("scan does not take " + a);
    }
  }
  if (o.pattern.empty()) {
    static const char* const kExtensions[] = {".tif", ".jpg", ".raw"};
    // The format's enumerator value is the index, so this array must keep the order of FileFormat.
    // A pattern given with -o keeps its own extension whatever the format is.
    o.pattern = std::string("out/page-%04d-%s") + kExtensions[static_cast<int>(o.format)];
  }
  return o;
}

// The side the next module was told of, from the tag messages before its
// data.
struct Described {
  ScannedSide side;
  Side which = Side::Front;
};

// Reads the recorded messages in order, so a tag sent twice keeps its last value. The guess stands
// unless the driver sends the back side tag, and fields never mentioned keep their defaults.
Described Describe(const NextModule& next, Side guess) {
  Described d;
  d.which = guess;
  for (const SentMessage& m : next.Received()) {
    // Only what came before the window's first data describes the side.
    if (m.Code() == ZEF_DRV_DATA) break;
    long values[2] = {0, 0};
    // A long setting fills the first value only, a rational both. The copy is limited to the two
    // values because other messages, such as texts, may carry more bytes.
    if (!m.data.empty()) std::memcpy(values, m.data.data(), std::min(m.data.size(), sizeof values));
    const auto tag = static_cast<uint16_t>(m.p1 & 0xFFFF);
    if (m.Code() == ZEF_TAG_SET_RATIONAL) {
      // 600/2 gives 300 dpi. A zero denominator gives 0, for which the TIFF file gets no
      // resolution.
      const double dpi = values[1] != 0 ? static_cast<double>(values[0]) / values[1] : 0;
      if (tag == SDK_TAG_X_RESOLUTION) d.side.xResolution = dpi;
      if (tag == SDK_TAG_Y_RESOLUTION) d.side.yResolution = dpi;
      continue;
    }
    if (m.Code() != ZEF_TAG_SET_LONG) continue;
    const long v = values[0];
    switch (tag) {
      case SDK_TAG_IMAGE_WIDTH: d.side.width = static_cast<uint32_t>(v); break;
      case SDK_TAG_IMAGE_LENGTH: d.side.length = static_cast<uint32_t>(v); break;
      case SDK_TAG_BITS_PER_SAMPLE: d.side.bitsPerSample = static_cast<uint16_t>(v); break;
      case SDK_TAG_SAMPLES_PER_PIXEL: d.side.samplesPerPixel = static_cast<uint16_t>(v); break;
      case SDK_TAG_PHOTOMETRIC: d.side.photometric = static_cast<uint16_t>(v); break;
      case SDK_TAG_COMPRESSION: d.side.compression = static_cast<uint16_t>(v); break;
      case kTagBackSide: d.which = v != 0 ? Side::Back : Side::Front; break;
      default: break;
    }
  }
  return d;
}

// Pages, sides and bytes so far, on a terminal as one line kept up to date.
class Progress {
 public:
  Progress() : terminal_(isatty(STDERR_FILENO) == 1), start_(std::chrono::steady_clock::now()) {}

  void Side(uint32_t page, uint64_t bytes) {
    // The page's number, not a count of calls: the front and back of page 3 both leave 3 here.
    pages_ = page;
    ++sides_;
    bytes_ += bytes;
    if (!terminal_) return;
    fprintf(stderr, "\rpages %u, sides %u, %.1f MB, %.1f MB/s ", pages_, sides_, bytes_ / 1e6, bytes_ / 1e6 / Seconds());
    fflush(stderr);
  }
  void Done(const std::string& where) {
    // Ends the progress line, which has no newline of its own, before the summary is printed.
    if (terminal_ && sides_ != 0) fputc('\n', stderr);
    printf("scanned %u pages, %u sides, %llu bytes in %.1f s into %s\n", pages_, sides_,
           static_cast<unsigned long long>(bytes_), Seconds(), where.c_str());
    fflush(stdout);
  }

 private:
  double Seconds() const {
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // Side divides by this, so it must not be zero.
    return s > 0 ? s : 1e-9;
  }

  bool terminal_;
  std::chrono::steady_clock::time_point start_;
  uint32_t pages_ = 0;
  uint32_t sides_ = 0;
  uint64_t bytes_ = 0;
};

// One run over a stack. It keeps references to the options and the host, so both must outlive the
// calls that use them. The driver is given a record that points at next_, so the run must also
// stay in place while the driver can still send messages.
class ScanRun {
 public:
  ScanRun(const ScanOptions& options, ModuleHost& host) : o_(options), host_(host), names_(options.pattern) {}

  // Opens, starts and sets the driver, scans the stack and closes it.
  void Run(const std::string& device) {
    Check(host_.Open(), "the driver did not open");
    TagClient tags(host_);
    std::ostringstream shown;
    // The order of these steps matters: the device is named before the driver starts, the other
    // settings follow the start, and the next module is in place before the stack opens.
    SetTags(tags, {"Config_1=" + device}, shown);
    Check(host_.Send(ZEF_DRV_SDRIVER), "the driver did not start");
    if (!o_.settings.empty()) SetTags(tags, o_.settings, shown);
    Check(host_.SetNext(next_), "the next module was refused");
    // The next module answers both level messages by filling in its own record, so the driver goes
    // on talking to this same object for the stack and for its pages. Without these answers it
    // would answer 0 and leave the record untouched.
    for (uint16_t level : {ZEF_DRV_NSTACK, ZEF_DRV_NPAGE}) {
      next_.AnswerWith(level, [this](long, long, void* p2) {
        *static_cast<SDKChainRecord*>(p2) = next_.Record();
        return 0L;
      });
    }
    SDKChainRecord record{};
    Check(host_.Send(ZEF_DRV_NSTACK, 0, &record), "the stack did not open");
    const long status = ScanStack();
    // The stack is ended even when scanning returned a failure, and that earlier failure is the
    // one reported.
    const long ended = host_.Send(ZEF_DRV_ESTACK);
    if (status != 0) Check(status, "the scan failed");
    Check(ended, "the stack did not end");
  }

  // The folder of page 1's front side stands for the whole run in the summary.
  void Finish() { progress_.Done(std::filesystem::path(names_.For(1, Side::Front)).parent_path().string()); }

 private:
  void Check(long status, const std::string& what) {
    if (status != 0) throw StatusError(status, what + ": " + StatusText(host_, status));
  }

  // Windows while the feeder has a page; the status that ended the stack
  // early, 0 for the stack's normal end.
  long ScanStack() {
    // The number of the last finished side's page, 0 before the first; next is the side expected
    // if the driver does not name one.
    uint32_t page = 0;
    Side next = Side::Front;
    for (;;) {
      // Starts as something other than kNoPaperNow, so a driver that leaves it unset is taken on
      // to the page start.
      long answer = -1;
      const long stack = host_.Send(ZEF_DRV_STACK, kAskFeederPage, &answer);
      // Running out of paper ends the stack normally only once a side has been written; before
      // that it is returned as the failure.
      if (stack != 0) return CodeOf(stack) == SDK_ERR_PAPER_OUT && sides_ != 0 ? 0 : stack;
      if (answer == kNoPaperNow) return sides_ == 0 ? SDK_ERR_PAPER_OUT : 0;
      // Must come before the page start. Messages left from the last window would include its
      // data, so NextSawData would be true at once and Describe would read the old side's tags.
      next_.Clear();
      SDKChainRecord record{};
      const long started = host_.Send(ZEF_DRV_NPAGE, 0, &record);
      if (started != 0) {
        // A page start that failed is still followed by a page end.
        host_.Send(ZEF_DRV_EPAGE);
        // An empty feeder after the first side is the stack's end.
        return CodeOf(started) == SDK_ERR_PAPER_OUT && sides_ != 0 ? 0 : started;
      }
      const long read = ReadWindow(page, next);
      host_.Send(ZEF_DRV_EPAGE);
      if (read != 0) return read;
    }
  }

  // One window's data into its file as it arrives; 0 or the status that
  // ended it. Once the next module has seen the window's first data, the
  // side is described in full and its file is begun; the bytes before
  // that wait in memory. A side that cannot be written is reported at the
  // window's end, its data read to the end.
  long ReadWindow(uint32_t& page, Side& next) {
    host_.Send(ZEF_DRV_FORWARD);
    std::vector<uint8_t> early;
    std::vector<uint8_t> buffer(kReadSize);
    std::optional<Window> window;
    std::optional<HostError> failed;
    uint64_t bytes = 0;
    long status = 0;
    for (;;) {
      const long n = host_.Send(ZEF_DRV_DATA, kReadSize, buffer.data());
      // The normal end of the data is a negative status too; it is told apart from failures after
      // the loop.
      if (n < 0) {
        status = n;
        break;
      }
      bytes += static_cast<uint64_t>(n);
      // After a write failure the rest is read and counted but no longer written, so the driver
      // still reaches the window's end.
      if (failed) continue;
      try {
        if (!window && !NextSawData()) {
          early.insert(early.end(), buffer.begin(), buffer.begin() + n);
          continue;
        }
        if (!window) window.emplace(BeginFile(page, next, early));
        window->file->Write(buffer.data(), static_cast<size_t>(n));
      } catch (const HostError& e) {
        failed = e;
      }
    }
    // Any other status goes before a write failure kept in failed. Returning destroys the
    // unfinished window, whose writer removes the partial file.
    if (CodeOf(status) != kNoMoreData) return status;
    if (failed) throw *failed;
    // The data ended without the next module seeing any of it, so the file is begun only now and
    // gets all its bytes from early.
    if (!window) window.emplace(BeginFile(page, next, early));
    window->file->Finish();
    // Page and side move on only after the file is finished. The opposite side becomes the next
    // guess.
    page = window->page;
    next = window->side == Side::Front ? Side::Back : Side::Front;
    ++sides_;
    progress_.Side(page, bytes);
    return 0;
  }

  // A side's file being written, and where the side stands in the stack.
  struct Window {
    std::unique_ptr<SideFileWriter> file;
    uint32_t page;
    Side side;
  };

  bool NextSawData() const {
    const std::vector<SentMessage>& received = next_.Received();
    return std::any_of(received.begin(), received.end(), [](const SentMessage& m) { return m.Code() == ZEF_DRV_DATA; });
  }

  // The file of the side the next module was told of, holding the bytes
  // that came before; `early` is emptied.
  Window BeginFile(uint32_t page, Side next, std::vector<uint8_t>& early) {
    const Described d = Describe(next_, next);
    // A front side begins a new page and a back side stays on the current one: from 0, front,
    // back, front give pages 1, 1, 2. If a back side comes first its number is 0, but its file is
    // named as page 1, and the front after it is page 1 as well.
    const uint32_t number = d.which == Side::Front ? page + 1 : page;
    const std::string path = names_.For(number == 0 ? 1 : number, d.which);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A pattern without a folder gives an empty path, and there is nothing to create.
    if (!folder.empty()) std::filesystem::create_directories(folder);
    Window window{std::make_unique<SideFileWriter>(path, d.side, o_.format, o_.packing), number, d.which};
    // The early bytes go in here, before the caller writes its current buffer, which keeps the
    // stream in order.
    window.file->Write(early.data(), early.size());
    // Assigning a new vector gives the memory back, which clear() would keep.
    early = std::vector<uint8_t>();
    return window;
  }

  const ScanOptions& o_;
  ModuleHost& host_;
  OutputNames names_;
  NextModule next_;
  Progress progress_;
  uint32_t sides_ = 0;
};

}  // namespace

int RunScan(const std::vector<std::string>& args, const std::string& defaultModule) {
  ScanOptions options;
  try {
    options = ParseScanOptions(args, defaultModule);
    // Built only to test the pattern, so that a bad one is a usage error before any scanner is
    // started.
    OutputNames check(options.pattern);
  } catch (const HostError& e) {
    fprintf(stderr, "zefhost: %s\n", e.what());
    return kExitUsage;
  }
  std::unique_ptr<SimulatedScanner> sim;
  // Declared outside the try block so that it outlives the host, whose driver holds a pointer into
  // it, and so that the handler below can still print the summary.
  std::optional<ScanRun> run;
  try {
    if (options.device.empty()) sim = std::make_unique<SimulatedScanner>(options.scsi, options.sheets, options.faults);
    ModuleHost host(options.module);
    run.emplace(options, host);
    run->Run(options.device.empty() ? sim->Device() : options.device);
    run->Finish();
    // Closed here rather than left to the destructor so that a failing close is reported and
    // changes the exit status.
    const long closed = host.Close();
    if (closed != 0) throw StatusError(closed, "the driver did not close: " + StatusText(host, closed));
  } catch (const HostError& e) {
    // The host is already destroyed at this point; Finish touches only the progress and the names.
    // The run is empty if the simulator or the module failed first, and then there is no summary.
    if (run) run->Finish();
    fflush(stdout);
    fprintf(stderr, "zefhost: %s\n", e.what());
    return kExitFailed;
  }
  return 0;
}

}  // namespace zefhost
