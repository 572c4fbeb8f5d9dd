// The kit runtime as the module reaches it: by ordinal, through the
// runtime's ordinal table, so that a missing operation fails the test.
#pragma once

#include <stdexcept>
#include <string>

#include "lk1.h"

namespace kittest {

// Searches the table from the start and answers a pointer into it, so there is nothing to free. An
// ordinal not listed gives null.
inline const LkOrdinal* FindOrdinal(int ordinal) {
  int count = 0;
  const LkOrdinal* table = LkOrdinalTable(&count);
  for (int i = 0; i < count; ++i) {
    if (table[i].ordinal == ordinal) return &table[i];
  }
  return nullptr;
}

// The function of an ordinal, typed as the declaration it stands for:
// Op<decltype(LkAttach)>(73)().
template <class Function>
Function* Op(int ordinal) {
  const LkOrdinal* entry = FindOrdinal(ordinal);
  // An entry without a function counts as missing too. The exception fails the test that asked,
  // with the ordinal in its message, where a call through null would end the whole run.
  if (!entry || !entry->function) throw std::runtime_error("LK1.dll has no ordinal " + std::to_string(ordinal));
  // The cast checks nothing. Number and declaration must belong together, because a wrong pair
  // still compiles and then calls a function with the wrong signature.
  return reinterpret_cast<Function*>(entry->function);
}

// The operations by the names of their declarations.
inline auto Attach() { return Op<decltype(LkAttach)>(73); }
// Each of these returns the function and does not call it, hence the two pairs of parentheses:
// Detach()() looks up 74 and then calls it. The lookup is repeated at each use.
inline auto Detach() { return Op<decltype(LkDetach)>(74); }
inline auto DefaultMessage() { return Op<decltype(LkDefaultMessage)>(23); }
inline auto MessageText() { return Op<decltype(LkMessageText)>(28); }
inline auto UiLanguage() { return Op<decltype(LkUiLanguage)>(261); }
inline auto LoadLocalisation() { return Op<decltype(LkLoadLocalisation)>(262); }
inline auto LookupTranslation() { return Op<decltype(LkLookupTranslation)>(264); }
inline auto CopyTranslation() { return Op<decltype(LkCopyTranslation)>(267); }
inline auto SelectResourceModule() { return Op<decltype(LkSelectResourceModule)>(276); }
inline auto AllocBlock() { return Op<decltype(LkAllocBlock)>(1); }
inline auto AllocBuffer() { return Op<decltype(LkAllocBuffer)>(2); }
inline auto FreeBlock() { return Op<decltype(LkFreeBlock)>(3); }
inline auto FreeBuffer() { return Op<decltype(LkFreeBuffer)>(4); }
inline auto FileClose() { return Op<decltype(LkFileClose)>(8); }
inline auto FileOpenRead() { return Op<decltype(LkFileOpenRead)>(10); }
inline auto FileRead() { return Op<decltype(LkFileRead)>(11); }
inline auto InvertBytes() { return Op<decltype(LkInvertBytes)>(53); }
inline auto OpenModule() { return Op<decltype(LkOpenModule)>(29); }
inline auto CloseModule() { return Op<decltype(LkCloseModule)>(30); }
inline auto RunTransfer() { return Op<decltype(LkRunTransfer)>(35); }
inline auto ConnectModule() { return Op<decltype(LkConnectModule)>(70); }
inline auto OpenSecondModule() { return Op<decltype(LkOpenSecondModule)>(71); }
inline auto CloseCallbackModule() { return Op<decltype(LkCloseCallbackModule)>(72); }
inline auto OpenReader() { return Op<decltype(LkOpenReader)>(88); }
inline auto Read() { return Op<decltype(LkRead)>(89); }
inline auto CloseReader() { return Op<decltype(LkCloseReader)>(90); }
inline auto PreviewCallback() { return Op<decltype(LkPreviewCallback)>(129); }
// Called once before the threads start. Each thread then calls BeginThreadWork before it creates
// its objects and EndThreadWork after they are gone.
inline auto PrepareThreads() { return Op<decltype(LkPrepareThreads)>(282); }
inline auto EndThreadWork() { return Op<decltype(LkEndThreadWork)>(304); }
inline auto BeginThreadWork() { return Op<decltype(LkBeginThreadWork)>(305); }
inline auto CreateImage() { return Op<decltype(LkCreateImage)>(310); }
inline auto ReleaseImage() { return Op<decltype(LkReleaseImage)>(311); }
inline auto SetImageAttribute() { return Op<decltype(LkSetImageAttribute)>(312); }
inline auto GetImageAttribute() { return Op<decltype(LkGetImageAttribute)>(313); }
// Returns nothing; WriteImageBytes appends in the same way but answers whether it worked.
inline auto AppendImageData() { return Op<decltype(LkAppendImageData)>(314); }
inline auto FinishImage() { return Op<decltype(LkFinishImage)>(315); }
inline auto WriteImageBytes() { return Op<decltype(LkWriteImageBytes)>(319); }
inline auto CreateView() { return Op<decltype(LkCreateView)>(320); }
inline auto ReleaseView() { return Op<decltype(LkReleaseView)>(321); }
inline auto SetViewKey() { return Op<decltype(LkSetViewKey)>(322); }
inline auto DrawImage() { return Op<decltype(LkDrawImage)>(342); }

// The text the runtime gives a text, as the module's translation does it:
// the pair of 264 and 267, or the text itself.
inline std::string Translated(const char* text) {
  // The lookup sets the length whether or not it finds a translation: that of the translation, or
  // that of the text itself. Left at -1, it would become a huge size and the buffer below would
  // throw.
  long length = -1;
  void* handle = LookupTranslation()(text, &length);
  std::string buffer(static_cast<size_t>(length), '\0');
  if (handle) {
    // The buffer already has length bytes, as the copy writes straight into it.
    CopyTranslation()(buffer.data(), handle, length);
  } else {
    buffer.assign(text, static_cast<size_t>(length));
  }
  // Cuts at the first zero, so that a terminator counted in the length does not end up in the
  // result and spoil comparisons with plain literals.
  return std::string(buffer.c_str());
}

}  // namespace kittest
