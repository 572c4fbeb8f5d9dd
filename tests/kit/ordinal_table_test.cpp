/*
 * Compares the runtime's ordinal table with a list of the imported ordinals and their operations.
 * The first test checks the table against the list and then the list against the table, so both
 * must hold the same ordinals. The second looks up each name with the dynamic loader and compares
 * addresses, which catches a right name beside a wrong function.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "kit/lk1_ops.h"

namespace {

// Every ordinal the module imports, with the operation it stands for.
const std::map<int, std::string> kImported = {
    {1, "LkAllocBlock"},           {2, "LkAllocBuffer"},       {3, "LkFreeBlock"},
    {4, "LkFreeBuffer"},           {8, "LkFileClose"},         {10, "LkFileOpenRead"},
    {11, "LkFileRead"},            {23, "LkDefaultMessage"},   {28, "LkMessageText"},
    {29, "LkOpenModule"},          {30, "LkCloseModule"},      {35, "LkRunTransfer"},
    {53, "LkInvertBytes"},         {70, "LkConnectModule"},    {71, "LkOpenSecondModule"},
    {72, "LkCloseCallbackModule"}, {73, "LkAttach"},           {74, "LkDetach"},
    {88, "LkOpenReader"},          {89, "LkRead"},             {90, "LkCloseReader"},
    {129, "LkPreviewCallback"},    {261, "LkUiLanguage"},      {262, "LkLoadLocalisation"},
    {264, "LkLookupTranslation"},  {267, "LkCopyTranslation"}, {268, "LkTranslateDialog"},
    {276, "LkSelectResourceModule"}, {282, "LkPrepareThreads"}, {304, "LkEndThreadWork"},
    {305, "LkBeginThreadWork"},    {310, "LkCreateImage"},     {311, "LkReleaseImage"},
    {312, "LkSetImageAttribute"},  {313, "LkGetImageAttribute"}, {314, "LkAppendImageData"},
    {315, "LkFinishImage"},        {319, "LkWriteImageBytes"}, {320, "LkCreateView"},
    {321, "LkReleaseView"},        {322, "LkSetViewKey"},      {342, "LkDrawImage"},
};

TEST(OrdinalTable, HoldsEveryImportedOrdinalOnceWithItsOperation) {
  int count = 0;
  const LkOrdinal* table = LkOrdinalTable(&count);
  std::set<int> seen;
  for (int i = 0; i < count; ++i) {
    // The second member of insert's result is false when the ordinal was already there, which is
    // how a duplicate shows.
    EXPECT_TRUE(seen.insert(table[i].ordinal).second) << "ordinal " << table[i].ordinal << " twice";
    auto wanted = kImported.find(table[i].ordinal);
    // This has to stop the test, because the next line reads through the iterator and end() must
    // not be dereferenced.
    ASSERT_NE(wanted, kImported.end()) << "ordinal " << table[i].ordinal << " is not imported";
    EXPECT_EQ(wanted->second, table[i].name) << "ordinal " << table[i].ordinal;
  }
  for (const auto& [ordinal, name] : kImported) EXPECT_TRUE(seen.count(ordinal)) << "missing ordinal " << ordinal;
}

TEST(OrdinalTable, EachEntryIsTheExportedFunctionOfItsName) {
  int count = 0;
  const LkOrdinal* table = LkOrdinalTable(&count);
  for (int i = 0; i < count; ++i) {
    // dlsym takes the name exactly as written and gives null if no loaded object exports it, so
    // each name must be exported unmangled and visible to the whole process.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, table[i].name), table[i].function) << table[i].name;
  }
}

}  // namespace
