// Every ordinal by which the module imports the runtime, with its function.
#include <iterator>

#include "lk1.h"

// Writes the function's name once and derives both its text and its address from it, so the two
// cannot drift apart: LK_ORDINAL(1, LkAllocBlock) gives 1, "LkAllocBlock" and the address of
// LkAllocBlock.
#define LK_ORDINAL(number, function) \
  { number, #function, reinterpret_cast<void*>(&function) }

namespace {

// The numbers rise but have gaps, so an ordinal is not an index: LkFileClose has ordinal 8 but
// stands at index 4. An entry has to be found by its number.
const LkOrdinal kOrdinals[] = {
    LK_ORDINAL(1, LkAllocBlock),
    LK_ORDINAL(2, LkAllocBuffer),
    LK_ORDINAL(3, LkFreeBlock),
    LK_ORDINAL(4, LkFreeBuffer),
    LK_ORDINAL(8, LkFileClose),
    LK_ORDINAL(10, LkFileOpenRead),
    LK_ORDINAL(11, LkFileRead),
    LK_ORDINAL(23, LkDefaultMessage),
    LK_ORDINAL(28, LkMessageText),
    LK_ORDINAL(29, LkOpenModule),
    LK_ORDINAL(30, LkCloseModule),
    LK_ORDINAL(35, LkRunTransfer),
    LK_ORDINAL(53, LkInvertBytes),
    LK_ORDINAL(70, LkConnectModule),
    LK_ORDINAL(71, LkOpenSecondModule),
    LK_ORDINAL(72, LkCloseCallbackModule),
    LK_ORDINAL(73, LkAttach),
    LK_ORDINAL(74, LkDetach),
    LK_ORDINAL(88, LkOpenReader),
    LK_ORDINAL(89, LkRead),
    LK_ORDINAL(90, LkCloseReader),
    LK_ORDINAL(129, LkPreviewCallback),
    LK_ORDINAL(261, LkUiLanguage),
    LK_ORDINAL(262, LkLoadLocalisation),
    LK_ORDINAL(264, LkLookupTranslation),
    LK_ORDINAL(267, LkCopyTranslation),
    LK_ORDINAL(268, LkTranslateDialog),
    LK_ORDINAL(276, LkSelectResourceModule),
    LK_ORDINAL(282, LkPrepareThreads),
    LK_ORDINAL(304, LkEndThreadWork),
    LK_ORDINAL(305, LkBeginThreadWork),
    LK_ORDINAL(310, LkCreateImage),
    LK_ORDINAL(311, LkReleaseImage),
    LK_ORDINAL(312, LkSetImageAttribute),
    LK_ORDINAL(313, LkGetImageAttribute),
    LK_ORDINAL(314, LkAppendImageData),
    LK_ORDINAL(315, LkFinishImage),
    LK_ORDINAL(319, LkWriteImageBytes),
    LK_ORDINAL(320, LkCreateView),
    LK_ORDINAL(321, LkReleaseView),
    LK_ORDINAL(322, LkSetViewKey),
    LK_ORDINAL(342, LkDrawImage),
};

}  // namespace

// The caller borrows a table that lives as long as the library. No end marker closes it, so a
// caller that walks it needs the count, which follows the array when a row is added.
LK1_API const LkOrdinal* LkOrdinalTable(int* count) {
  if (count) *count = static_cast<int>(std::size(kOrdinals));
  return kOrdinals;
}
