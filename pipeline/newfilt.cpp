// Filters: the lock they share, a stage's thread and queues, the message
// loop with its handlers, and the groups that chain filters.
#include "include/newfilt.h"

#include <new>
#include <utility>

#include "include/sdktiff.h"
#include "kit/lk1.h"
#include "win32/sync.h"
#include "win32/thread.h"
#include "winui/msgbox.h"

namespace {

constexpr long kThirdArgument = 64;  // what a filter passes as the unused third argument of Get

struct KeptTag {
  uint16_t tag;
  CFilterAttribute attribute;
};
constexpr KeptTag kKeptLongTags[] = {
    {SDK_TAG_IMAGE_WIDTH, CFILTER_IMAGE_WIDTH},
    {SDK_TAG_IMAGE_LENGTH, CFILTER_IMAGE_LENGTH},
    {SDK_TAG_BITS_PER_SAMPLE, CFILTER_BITS_PER_SAMPLE},
    {SDK_TAG_COMPRESSION, CFILTER_COMPRESSION},
    {SDK_TAG_PHOTOMETRIC, CFILTER_PHOTOMETRIC},
    {SDK_TAG_SAMPLES_PER_PIXEL, CFILTER_SAMPLES_PER_PIXEL},
    {SDK_TAG_PLANAR_CONFIGURATION, CFILTER_PLANAR_CONFIGURATION},
};

// The message as its own class, or null (and `msg` keeps it) when its class
// is not the one its type names.
template <class T>
std::unique_ptr<T> As(SDKMsgPtr& msg) {
  T* typed = dynamic_cast<T*>(msg.get());
  if (typed) msg.release();
  return std::unique_ptr<T>(typed);
}

}  // namespace

// ---------------------------------------------------------------------------
// CLockManager

CLockManager::CLockManager() : event_(CreateEventA(nullptr, FALSE, TRUE, nullptr)) {}

void CLockManager::Lock() {
  if (WaitForSingleObject(event_.Get(), INFINITE) != WAIT_OBJECT_0) SDKThrow(SDK_ERR_OUT_OF_ORDER);
}

void CLockManager::Unlock() { SetEvent(event_.Get()); }

// ---------------------------------------------------------------------------
// CBaseFilter

CBaseFilter::~CBaseFilter() {
  if (thread_) CloseHandle(thread_);
}

DWORD WINAPI CBaseFilter::ThreadProc(LPVOID parameter) {
  CBaseFilter& filter = *static_cast<CBaseFilter*>(parameter);
  LkBeginThreadWork();
  try {
    filter.Run();
  } catch (...) {
    // A body that ends its own output (the main filter's) has not done so
    // when it throws.
    filter.EndOutput(SDKCaughtCode());
  }
  LkEndThreadWork();
  return 0;
}

void CBaseFilter::StartThread() {
  if (thread_) {
    MessageBoxA(nullptr, "Filter thread already started", "Error", MB_OK);
    return;
  }
  if (input_) input_->ClearStop();
  if (output_) output_->ClearStop();
  endSent_ = false;
  endTaken_ = false;
  thread_ = CreateThread(nullptr, 0, ThreadProc, this, 0, nullptr);
  if (!thread_) SDKThrow(SDK_ERR_OUT_OF_MEMORY);
}

bool CBaseFilter::Joined(DWORD timeoutMs) const { return WaitForSingleObject(thread_, timeoutMs) == WAIT_OBJECT_0; }

long CBaseFilter::WaitThread() {
  if (!thread_) return 0;
  if (!Joined(CFILTER_JOIN_MS)) {
    if (input_) input_->Stop();
    if (output_) output_->Stop();
    if (!Joined(CFILTER_JOIN_MS)) return SDK_ERR_QUEUE_TIMEOUT;
  }
  CloseHandle(thread_);
  thread_ = nullptr;
  return 0;
}

SDKMsgPtr CBaseFilter::GetMessage(long timeoutMs, SDKAbortProc abort, long third) {
  if (!input_) return nullptr;
  SDKMsgPtr msg(input_->Get(timeoutMs, abort, third));
  if (msg && SDKEndsRun(*msg)) endTaken_ = true;
  return msg;
}

void CBaseFilter::Forward(SDKMsgPtr msg) {
  if (!msg) SDKThrow(SDK_ERR_OUT_OF_MEMORY);  // the message could not be made
  if (!output_) return;
  // Looked at before the reader can have it; a Put that fails after it has
  // queued the message has sent it all the same.
  if (SDKEndsRun(*msg)) endSent_ = true;
  output_->Put(msg.release());
}

void CBaseFilter::SetInputQueue(SDKQueueC* queue) { input_ = queue; }

void CBaseFilter::SetOutputQueue(SDKQueueC* queue) { output_ = queue; }

void CBaseFilter::EndOutput(long failure) {
  if (failure == 0 && endSent_) return;  // the run's own end went out
  const long code = failure != 0 ? failure : SDK_ERR_OUT_OF_ORDER;
  if (errorGroup_) errorGroup_->SetError(code);
  if (endSent_) return;
  try {
    Forward(SDKMsgPtr(SDKNew<SDKMsgErrorC>(code)));
  } catch (...) {
    // An output that takes nothing more (stopped, or no memory left for the
    // message): the group's error word still tells the failure.
  }
}

void CBaseFilter::DrainInput() {
  try {
    while (!endTaken_) {
      if (!GetMessage(0, nullptr, kThirdArgument)) return;
    }
  } catch (...) {
    // A stopped input has nothing more to give.
  }
}

// ---------------------------------------------------------------------------
// CFilter

CFilter::CFilter() { ResetAttributes(); }

void CFilter::ResetAttributes() {
  for (int32_t& word : attributes_) word = CFILTER_UNSET;
}

void CFilter::Run() {
  long failure = 0;
  try {
    for (;;) {
      SDKMsgPtr msg = GetMessage(0, nullptr, kThirdArgument);
      if (!msg) break;
      const long answer = Dispatch(std::move(msg));
      if (answer == CFILTER_DISCARD_RUN || answer == CFILTER_END_THREAD) break;
    }
  } catch (...) {
    failure = SDKCaughtCode();
  }
  EndOutput(failure);
  DrainInput();
}

long CFilter::Dispatch(SDKMsgPtr msg) {
  switch (msg->GetType()) {
    case SDK_MSG_WINDOW_START:
      if (auto start = As<SDKMsgWindowStartC>(msg)) return OnWindowStart(std::move(start));
      break;
    case SDK_MSG_WINDOW_DONE:
      return OnWindowDone(std::move(msg));
    case SDK_MSG_TAG_LONG:
      if (auto tag = As<SDKMsgTagLongC>(msg)) return OnTagLong(std::move(tag));
      break;
    case SDK_MSG_DATA:
      if (auto data = As<SDKMsgDataBaseC>(msg)) return OnData(std::move(data));
      break;
    case SDK_MSG_ERROR:
      if (auto error = As<SDKMsgErrorC>(msg)) return OnError(std::move(error));
      break;
    case SDK_MSG_SCAN_DONE:
      return OnScanDone(std::move(msg));
    case SDK_MSG_TAG_ASCII:
      if (auto tag = As<SDKMsgTagAsciiC>(msg)) return OnTagAscii(std::move(tag));
      break;
    case SDK_MSG_TAG_RAT:
      if (auto tag = As<SDKMsgTagRatC>(msg)) return OnTagRat(std::move(tag));
      break;
    case SDK_MSG_BARDATAREADY:
      return OnBardataReady(std::move(msg));
    case SDK_MSG_NEXTPAGE:
      return OnNextPage(std::move(msg));
    case SDK_MSG_ENDORSER_DATA_START:
      return OnEndorserDataStart(std::move(msg));
    case SDK_MSG_ENDORSER_DATA_READY:
      return OnEndorserDataReady(std::move(msg));
    default:
      break;
  }
  // A type the filter does not know, or a message whose class is not that
  // of its type: passed on untouched.
  Forward(std::move(msg));
  return CFILTER_GO_ON;
}

long CFilter::ForwardDefault(SDKMsgPtr msg) {
  Forward(std::move(msg));
  return CFILTER_GO_ON;
}

long CFilter::OnTagLong(std::unique_ptr<SDKMsgTagLongC> msg) {
  for (const KeptTag& kept : kKeptLongTags) {
    if (kept.tag == msg->tag) attributes_[kept.attribute] = static_cast<int32_t>(msg->value);
  }
  return ForwardDefault(std::move(msg));
}

long CFilter::OnTagRat(std::unique_ptr<SDKMsgTagRatC> msg) {
  if (msg->tag == SDK_TAG_X_RESOLUTION) {
    attributes_[CFILTER_X_RESOLUTION_NUMERATOR] = static_cast<int32_t>(msg->numerator);
    attributes_[CFILTER_X_RESOLUTION_DENOMINATOR] = static_cast<int32_t>(msg->denominator);
  }
  return ForwardDefault(std::move(msg));
}

long CFilter::OnWindowStart(std::unique_ptr<SDKMsgWindowStartC> msg) {
  ResetAttributes();
  return ForwardDefault(std::move(msg));
}

long CFilter::OnTagAscii(std::unique_ptr<SDKMsgTagAsciiC> msg) { return ForwardDefault(std::move(msg)); }
long CFilter::OnBardataReady(SDKMsgPtr msg) { return ForwardDefault(std::move(msg)); }
long CFilter::OnEndorserDataStart(SDKMsgPtr msg) { return ForwardDefault(std::move(msg)); }
long CFilter::OnEndorserDataReady(SDKMsgPtr msg) { return ForwardDefault(std::move(msg)); }
long CFilter::OnData(std::unique_ptr<SDKMsgDataBaseC> msg) { return ForwardDefault(std::move(msg)); }
long CFilter::OnWindowDone(SDKMsgPtr msg) { return ForwardDefault(std::move(msg)); }
long CFilter::OnNextPage(SDKMsgPtr msg) { return ForwardDefault(std::move(msg)); }

long CFilter::OnScanDone(SDKMsgPtr msg) {
  ForwardDefault(std::move(msg));
  return CFILTER_END_THREAD;
}

long CFilter::OnError(std::unique_ptr<SDKMsgErrorC> msg) {
  const bool sideEnded = msg->code == SDK_ERR_SIDE_ENDED;
  ForwardDefault(std::move(msg));
  return sideEnded ? CFILTER_GO_ON : CFILTER_END_THREAD;
}

// ---------------------------------------------------------------------------
// CFilterNode

CFilterNode::CFilterNode(std::unique_ptr<CFilter> filter) : filter_(std::move(filter)) {
  link_.SetMaxBytes(0xFFFFFFFFu);
}

// ---------------------------------------------------------------------------
// CFilterGrouper

CFilterGrouper::~CFilterGrouper() {
  try {
    DeleteAll();
  } catch (...) {
    // A member thread that never ended still uses its filter and the
    // queues around it: they are left to it rather than freed under it.
    (void)head_.release();
  }
}

CFilterNode* CFilterGrouper::Last() const {
  CFilterNode* node = head_.get();
  while (node && node->next_) node = node->next_.get();
  return node;
}

void CFilterGrouper::AddFilter(std::unique_ptr<CFilter> filter) {
  if (!filter) SDKThrow(SDK_ERR_OUT_OF_MEMORY);
  auto node = std::make_unique<CFilterNode>(std::move(filter));
  CFilterNode* last = Last();
  if (last) {
    node->Filter().SetInputQueue(&last->LinkQueue());
    last->Filter().SetOutputQueue(&last->LinkQueue());  // no longer the last: it feeds the new one
  } else {
    node->Filter().SetInputQueue(input_);
  }
  node->Filter().SetOutputQueue(output_ ? output_ : &node->LinkQueue());
  (last ? last->next_ : head_) = std::move(node);
}

void CFilterGrouper::StartThread() {
  LkPrepareThreads();
  if (!head_) {
    CBaseFilter::StartThread();
    return;
  }
  for (CFilterNode* node = head_.get(); node; node = node->Next()) node->Filter().StartThread();
}

long CFilterGrouper::WaitThread() {
  long result = CBaseFilter::WaitThread();
  for (CFilterNode* node = head_.get(); node; node = node->Next()) {
    const long joined = node->Filter().WaitThread();
    if (result == 0) result = joined;
  }
  return result;
}

void CFilterGrouper::SetInputQueue(SDKQueueC* queue) {
  CBaseFilter::SetInputQueue(queue);
  if (head_) head_->Filter().SetInputQueue(queue);
}

void CFilterGrouper::SetOutputQueue(SDKQueueC* queue) {
  CBaseFilter::SetOutputQueue(queue);
  if (CFilterNode* last = Last()) last->Filter().SetOutputQueue(queue ? queue : &last->LinkQueue());
}

void CFilterGrouper::DeleteAll() {
  const long joined = WaitThread();
  if (joined < 0) SDKThrow(joined);
  head_.reset();
}

long CFilterGrouper::Count() const {
  long count = 0;
  for (const CFilterNode* node = head_.get(); node; node = node->next_.get()) ++count;
  return count;
}

SDKQueueC* CFilterGrouper::TailQueue() const {
  CFilterNode* last = Last();
  return last ? &last->LinkQueue() : input_;
}

// ---------------------------------------------------------------------------
// CFilterManager

void CFilterManager::StartThread() {
  error_.store(0);
  if (!Head()) return;
  for (CFilterNode* node = Head(); node; node = node->Next()) node->Filter().errorGroup_ = this;
  CFilterGrouper::StartThread();
}

void CFilterManager::SetError(long code) { error_.store(code); }

long CFilterManager::GetError() const { return error_.load(); }
