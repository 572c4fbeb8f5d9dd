// Choices on their own: range items and counts, the special indices, the
// value lists and how list and range choices are narrowed against them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "include/sdk.h"
#include "include/sdkchoic.h"
#include "test_tags.h"

namespace {

using zeftest::RaisedCode;

// Builds choices directly, without a tag, and checks what they answer for each kind of index, for
// their default and for questions of the wrong type. The helpers here spell out a choice's items
// so that a whole list is compared at once. A null list pointer means no narrowing; the narrowing
// tests fill a local lists object first and then build the choice from it. Refusals are checked by
// the error code that RaisedCode brings back.
std::string Text(const SDKRatC& r) { return std::to_string(r.numerator) + "/" + std::to_string(r.denominator); }

// The items are compared as spelled, so a value that came back as 4/2 instead of 2/1 would fail
// although the two are equal.
std::vector<std::string> RatItems(const SDKChoiceBaseC& c) {
  std::vector<std::string> items;
  for (long k = 0; k < c.GetCount(); ++k) items.push_back(Text(c.GetRat(k)));
  return items;
}

std::vector<long> LongItems(const SDKChoiceBaseC& c) {
  std::vector<long> items;
  for (long k = 0; k < c.GetCount(); ++k) items.push_back(c.GetLong(k));
  return items;
}

// ---- Value lists ----

TEST(ValueListsTest, AListHoldsEachValueOnce) {
  CNodeList<SDKRatC> numbers;
  numbers.Add(SDKRatC(300));
  numbers.Add(SDKRatC(300));
  EXPECT_EQ(numbers.GetCount(), 1);
  // 600/2 and 300/1 are one value.
  numbers.Add(SDKRatC(600, 2));
  EXPECT_EQ(numbers.GetCount(), 1);
  numbers.RemoveAll(SDKRatC(300, 1));
  EXPECT_EQ(numbers.GetCount(), 0);
  numbers.RemoveAll(SDKRatC(300));  // removing what is not there changes nothing
  EXPECT_EQ(numbers.GetCount(), 0);

  CNodeList<SDKAsciiChoiceItemC> texts;
  texts.Add(SDKAsciiChoiceItemC("A4", 1, 2));
  texts.Add(SDKAsciiChoiceItemC("A4", 7, 8));  // the numbers play no part
  // A null text counts as the empty text: the lookup below finds it with "" and other numbers.
  // With the second "A4" dropped, two entries remain.
  texts.Add(SDKAsciiChoiceItemC(nullptr, 0, 0));
  EXPECT_EQ(texts.GetCount(), 2);
  EXPECT_TRUE(texts.Contains(SDKAsciiChoiceItemC("", 5, 5)));
  texts.Clear();
  EXPECT_EQ(texts.GetCount(), 0);
}

// An empty allowed list lets every value through, a filled one only its own values, and exclusion
// wins over both: 6 is dropped when it is allowed and excluded.
TEST(ValueListsTest, AValueIsKeptWhenAllowedAndNotExcluded) {
  struct Case {
    std::vector<long> allowed;
    std::vector<long> excluded;
    long value;
    bool kept;
  } cases[] = {
      {{}, {}, 5, true},          {{5}, {}, 5, true},   {{6}, {}, 5, false},
      {{}, {5}, 5, false},        {{5}, {5}, 5, false}, {{5, 6}, {6}, 6, false},
  };
  for (const Case& c : cases) {
    SDKNumberListsC lists;
    for (long v : c.allowed) lists.AddAllowed(SDKRatC(v));
    for (long v : c.excluded) lists.AddExcluded(SDKRatC(v));
    EXPECT_EQ(lists.Keeps(SDKRatC(c.value)), c.kept) << c.value;
  }
}

// ---- Ranges ----

TEST(RangeChoiceTest, ItemsAreCountedAndComputedFromTheStep) {
  // The count is the number of whole steps plus one: 50 to 1210 by 25 holds 46 steps, so 47 items,
  // and the last is 50 + 46 * 25 = 1200, not the maximum. A step of 0 splits the range into 1200
  // equal parts, which makes 1201 items with 5 at index 600. A minimum above the maximum leaves no
  // items, yet the step can still be asked for.
  struct Case {
    SDKRatC minimum, maximum, step;
    long count;
    long index;
    std::string item;
  } cases[] = {
      {SDKRatC(50), SDKRatC(1200), SDKRatC(1), 1151, 10, "60/1"},
      {SDKRatC(50), SDKRatC(1200), SDKRatC(25), 47, 2, "100/1"},
      {SDKRatC(50), SDKRatC(1210), SDKRatC(25), 47, SDK_ITEM_LAST, "1200/1"},
      {SDKRatC(0), SDKRatC(10), SDKRatC(0), 1201, 600, "5/1"},
      {SDKRatC(0), SDKRatC(10), SDKRatC(0), 1201, 1200, "10/1"},
      {SDKRatC(1), SDKRatC(10), SDKRatC(1, 2), 19, 3, "5/2"},
      {SDKRatC(1, 3), SDKRatC(2), SDKRatC(1, 3), 6, 4, "5/3"},
      {SDKRatC(10), SDKRatC(5), SDKRatC(1), 0, SDK_ITEM_STEP, "1/1"},
  };
  for (const Case& c : cases) {
    const SDKChoiceRangeC range(c.minimum, c.maximum, c.step, c.minimum, 1, nullptr);
    EXPECT_EQ(range.GetCount(), c.count) << Text(c.maximum);
    EXPECT_EQ(Text(range.GetRat(c.index)), c.item) << Text(c.maximum) << " item " << c.index;
    EXPECT_EQ(range.GetKind(), SDK_CHOICE_RANGE);
  }
}

TEST(RangeChoiceTest, TheSpecialIndicesAskForMinimumMaximumAndStep) {
  const SDKChoiceRangeC range(SDKRatC(50), SDKRatC(1200), SDKRatC(1), SDKRatC(300), 1, nullptr);
  // The named constants and the plain -1, -2 and -3 must give the same answers: minimum, maximum,
  // step.
  struct Case {
    long index;
    long value;
  } cases[] = {{SDK_ITEM_FIRST, 50}, {-1, 50}, {SDK_ITEM_LAST, 1200}, {-2, 1200}, {SDK_ITEM_STEP, 1}, {-3, 1}};
  for (const Case& c : cases) EXPECT_EQ(range.GetLong(c.index), c.value) << c.index;
  EXPECT_EQ(Text(range.GetRat(SDK_ITEM_STEP)), "1/1");
}

TEST(RangeChoiceTest, AnIndexOutsideTheItemsIsRefused) {
  const SDKChoiceRangeC range(SDKRatC(50), SDKRatC(1200), SDKRatC(25), SDKRatC(300), 1, nullptr);
  // With 47 items the last plain index is 46, so 47 is the first one past the end; -4 is the first
  // negative number below the special ones.
  for (long index : {47L, -4L, 0xFFFCL, 65535L * 2})
    EXPECT_EQ(RaisedCode([&] { range.GetRat(index); }), SDK_ERR_NOT_SUPPORTED) << index;
  EXPECT_EQ(RaisedCode([&] { range.GetText(0); }), SDK_ERR_NOT_SUPPORTED);
}

TEST(RangeChoiceTest, WholeNumbersAreTheRationalsTruncated) {
  // The default 7/2 falls between two items of this range (10/3 and 11/3) and is still reported
  // unchanged, since nothing narrows the range. The 3 after it is the default count checked below.
  const SDKChoiceRangeC range(SDKRatC(1, 3), SDKRatC(4), SDKRatC(1, 3), SDKRatC(7, 2), 3, nullptr);
  EXPECT_EQ(range.GetLong(1), 0);  // 2/3
  EXPECT_EQ(range.GetLong(4), 1);  // 5/3
  EXPECT_EQ(range.GetDefaultLong(0), 3);
  EXPECT_EQ(Text(range.GetDefaultRat(0)), "7/2");
  EXPECT_EQ(range.GetDefaultCount(), 3);
  EXPECT_TRUE(range.IsRange());
}

// ---- Lists ----

TEST(ListChoiceTest, TheSpecialIndicesAskForTheFirstAndLastItem) {
  const SDKLongC longs[] = {4, 8, 15};
  const SDKRatC rats[] = {SDKRatC(1, 2), SDKRatC(3, 4)};
  const SDKAsciiChoiceItemC texts[] = {{"Letter", 0, 0}, {"A4", 1, 0}};
  const SDKChoiceListLongC longList(longs, 8, nullptr);
  const SDKChoiceListRatC ratList(rats, 1, 2, nullptr);
  const SDKChoiceListAsciiC textList(texts, texts[0], nullptr);
  EXPECT_EQ(longList.GetLong(SDK_ITEM_FIRST), 4);
  EXPECT_EQ(longList.GetLong(-1), 4);
  EXPECT_EQ(longList.GetLong(SDK_ITEM_LAST), 15);
  EXPECT_EQ(longList.GetLong(-2), 15);
  EXPECT_EQ(Text(ratList.GetRat(SDK_ITEM_LAST)), "3/4");
  EXPECT_STREQ(textList.GetText(SDK_ITEM_LAST), "A4");
  // A list has no step, so the step index is refused here although a range answers it. Index 3 is
  // past the end of the longest of the three lists.
  for (long index : {SDK_ITEM_STEP, -3L, 3L, -4L}) {
    EXPECT_EQ(RaisedCode([&] { longList.GetLong(index); }), SDK_ERR_NOT_SUPPORTED) << index;
    EXPECT_EQ(RaisedCode([&] { ratList.GetRat(index); }), SDK_ERR_NOT_SUPPORTED) << index;
    EXPECT_EQ(RaisedCode([&] { textList.GetText(index); }), SDK_ERR_NOT_SUPPORTED) << index;
  }
  // Each list answers only its own type.
  EXPECT_EQ(RaisedCode([&] { longList.GetRat(0); }), SDK_ERR_NOT_SUPPORTED);
  EXPECT_EQ(RaisedCode([&] { ratList.GetLong(0); }), SDK_ERR_NOT_SUPPORTED);
  EXPECT_EQ(RaisedCode([&] { textList.GetLong(0); }), SDK_ERR_NOT_SUPPORTED);
}

// FindText returns the item's first number and writes its second through the pointer. A miss gives
// 0 for both, so an item numbered 0 and 0 could not be told from a missing one. The match is exact
// in case ("a4" misses), and null and "" find the same item.
TEST(ListChoiceTest, ATextListFindsAnItemsNumbersByItsText) {
  const SDKAsciiChoiceItemC pages[] = {{"Letter", 1, 2}, {"A4", 3, 4}, {nullptr, 5, 6}};
  const SDKChoiceListAsciiC list(pages, pages[1], nullptr);
  struct Case {
    const char* text;
    long first;
    long second;
  } cases[] = {{"A4", 3, 4}, {"Letter", 1, 2}, {"", 5, 6}, {nullptr, 5, 6}, {"B5", 0, 0}, {"a4", 0, 0}};
  for (const Case& c : cases) {
    // Starts at -1 so that a miss is seen to write 0 and not just leave the variable alone.
    long second = -1;
    EXPECT_EQ(list.FindText(c.text, &second), c.first) << (c.text ? c.text : "null");
    EXPECT_EQ(second, c.second) << (c.text ? c.text : "null");
  }
  // The second number is optional; null skips it.
  EXPECT_EQ(list.FindText("A4", nullptr), 3);
  EXPECT_EQ(list.GetDefaultCount(), 3);  // "A4" and its terminator
  EXPECT_STREQ(list.GetDefaultText(), "A4");
  // The length leaves out the terminator, unlike the default count above: "Letter" is 6.
  EXPECT_EQ(list.GetTextLength(0), 6);
  // GetTextLength takes plain indices and refuses this special one, while GetText accepts special
  // indices.
  EXPECT_EQ(RaisedCode([&] { list.GetTextLength(SDK_ITEM_FIRST); }), SDK_ERR_NOT_SUPPORTED);
  const SDKLongC numbers[] = {1};
  EXPECT_EQ(RaisedCode([&] { SDKChoiceListLongC(numbers, 1, nullptr).FindText("1", nullptr); }),
            SDK_ERR_NOT_SUPPORTED);
}

// ---- Narrowing ----

TEST(NarrowingTest, AListKeepsWhatTheValueListsAllowWithItsFallbacks) {
  // Items are filtered first, then the default is settled: it stays if kept, otherwise it becomes
  // the first kept item. When the filter leaves nothing, the item at index count / 2 is kept
  // alone, even if it is excluded: four items give index 2, which is 600, and three give index 1,
  // which is 300.
  struct Case {
    const char* what;
    std::vector<long> items;
    long defaultValue;
    std::vector<long> allowed;
    std::vector<long> excluded;
    std::vector<long> kept;
    long keptDefault;
  } cases[] = {
      {"no wishes", {150, 300, 600}, 150, {}, {}, {150, 300, 600}, 150},
      {"allowed and excluded", {150, 300, 600}, 150, {300, 600}, {600}, {300}, 300},
      {"the default moves to the first kept item", {0, 1}, 0, {1}, {}, {1}, 1},
      {"a kept default stays", {150, 300, 600}, 300, {}, {600}, {150, 300}, 300},
      {"all excluded keeps the middle item", {150, 300, 600, 1200}, 150, {}, {150, 300, 600, 1200}, {600}, 600},
      {"nothing allowed is listed", {150, 300, 600}, 150, {75}, {}, {300}, 300},
  };
  for (const Case& c : cases) {
    std::vector<SDKLongC> items(c.items.begin(), c.items.end());
    SDKNumberListsC lists;
    for (long v : c.allowed) lists.AddAllowed(SDKRatC(v));
    for (long v : c.excluded) lists.AddExcluded(SDKRatC(v));
    const SDKChoiceListLongC list(items, c.defaultValue, &lists);
    EXPECT_EQ(LongItems(list), c.kept) << c.what;
    EXPECT_EQ(list.GetDefaultLong(0), c.keptDefault) << c.what;
  }
}

TEST(NarrowingTest, RationalAndTextListsCompareTheirOwnWay) {
  const SDKRatC rats[] = {SDKRatC(150), SDKRatC(300), SDKRatC(600)};
  SDKNumberListsC numbers;
  numbers.AddExcluded(SDKRatC(600, 2));  // is 300/1
  // The default 300/1 is itself excluded, so the first kept item, 150/1, takes its place.
  const SDKChoiceListRatC ratList(rats, 300, 1, &numbers);
  EXPECT_EQ(RatItems(ratList), (std::vector<std::string>{"150/1", "600/1"}));
  EXPECT_EQ(Text(ratList.GetDefaultRat(0)), "150/1");

  const SDKAsciiChoiceItemC pages[] = {{"Letter", 1, 0}, {"A4", 2, 0}, {"Legal", 3, 0}};
  SDKTextListsC texts;
  // The numbers 99 differ from those of the page, yet it is dropped, because the text alone
  // decides.
  texts.AddExcluded(SDKAsciiChoiceItemC("A4", 99, 99));
  const SDKChoiceListAsciiC textList(pages, pages[1], &texts);
  ASSERT_EQ(textList.GetCount(), 2);
  EXPECT_STREQ(textList.GetText(1), "Legal");
  EXPECT_STREQ(textList.GetDefaultText(), "Letter");
  EXPECT_EQ(textList.FindText("Legal", nullptr), 3);  // kept items keep their numbers
}

TEST(NarrowingTest, ANarrowedRangeAnswersAsTheListOfItsKeptValues) {
  SDKNumberListsC lists;
  for (long v : {100, 300, 610}) lists.AddAllowed(SDKRatC(v));
  // The items are 50 + 25 * k, so 100 (k = 2) and 300 (k = 10) are kept. The default 75 is not
  // allowed and moves to 100, and the default count of 2 passed here becomes 1.
  const SDKChoiceRangeC range(SDKRatC(50), SDKRatC(1200), SDKRatC(25), SDKRatC(75), 2, &lists);
  // Code that needs a step must go by GetKind: a narrowed range reports a list and refuses the
  // step index, while IsRange still says true.
  EXPECT_EQ(range.GetKind(), SDK_CHOICE_LIST);
  EXPECT_TRUE(range.IsRange());
  EXPECT_EQ(LongItems(range), (std::vector<long>{100, 300}));  // 610 is no item of the range
  EXPECT_EQ(range.GetDefaultLong(0), 100);
  EXPECT_EQ(range.GetDefaultCount(), 1);
  EXPECT_EQ(RaisedCode([&] { range.GetRat(SDK_ITEM_STEP); }), SDK_ERR_NOT_SUPPORTED);
  EXPECT_EQ(range.GetLong(SDK_ITEM_LAST), 300);

  // Items of a fractional step narrowed: whole numbers are still answered,
  // truncated.
  SDKNumberListsC halves;
  halves.AddExcluded(SDKRatC(1));
  // The items are 1/2, 1, 3/2 and 2. Dropping 1 also drops the default, which moves to 1/2 and so
  // reads as 0 when asked as a whole number.
  const SDKChoiceRangeC half(SDKRatC(1, 2), SDKRatC(2), SDKRatC(1, 2), SDKRatC(1), 1, &halves);
  EXPECT_EQ(RatItems(half), (std::vector<std::string>{"1/2", "3/2", "2/1"}));
  EXPECT_EQ(LongItems(half), (std::vector<long>{0, 1, 2}));
  EXPECT_EQ(half.GetDefaultLong(0), 0);
}

TEST(NarrowingTest, ARangeFallsBackToItsMiddleAndHugeRangesStayRanges) {
  SDKNumberListsC lists;
  // 99 lies outside 0 to 10, so nothing is kept and the middle of the 11 items, index 5, stands
  // in.
  lists.AddAllowed(SDKRatC(99));
  const SDKChoiceRangeC small(SDKRatC(0), SDKRatC(10), SDKRatC(1), SDKRatC(0), 1, &lists);
  EXPECT_EQ(LongItems(small), (std::vector<long>{5}));
  EXPECT_EQ(small.GetDefaultLong(0), 5);

  lists.AddAllowed(SDKRatC(5));
  const SDKChoiceRangeC largest(SDKRatC(0), SDKRatC(63998), SDKRatC(1), SDKRatC(0), 1, &lists);
  // Kept values come in the order of the range, not in the order they were added: 99 went into the
  // lists before 5.
  EXPECT_EQ(LongItems(largest), (std::vector<long>{5, 99}));
  // One item more than above, 64000 instead of 63999, and the lists are no longer applied: the
  // whole range is offered, including values that are not allowed.
  const SDKChoiceRangeC huge(SDKRatC(0), SDKRatC(63999), SDKRatC(1), SDKRatC(0), 1, &lists);
  EXPECT_EQ(huge.GetKind(), SDK_CHOICE_RANGE);
  EXPECT_EQ(huge.GetCount(), 64000);

  // Wishes that were all cleared again narrow nothing.
  SDKNumberListsC cleared;
  cleared.AddAllowed(SDKRatC(5));
  cleared.ClearAllowed();
  EXPECT_EQ(SDKChoiceRangeC(SDKRatC(0), SDKRatC(10), SDKRatC(1), SDKRatC(0), 1, &cleared).GetKind(),
            SDK_CHOICE_RANGE);
}

// ---- Single values ----

TEST(OneValueChoiceTest, OffersItsValueAtEveryIndex) {
  const SDKChoiceOneLongC one(128);
  EXPECT_EQ(one.GetKind(), SDK_CHOICE_LIST);
  EXPECT_EQ(one.GetCount(), 1);
  // The index is not checked: the last-item index here and 5 for the text below both give the one
  // value.
  EXPECT_EQ(one.GetLong(SDK_ITEM_LAST), 128);
  EXPECT_EQ(one.GetDefaultLong(0), 128);
  EXPECT_EQ(RaisedCode([&] { one.GetRat(0); }), SDK_ERR_NOT_SUPPORTED);
  const SDKChoiceOneAsciiC text("None");
  EXPECT_STREQ(text.GetText(5), "None");
  // Four letters and the terminator.
  EXPECT_EQ(text.GetDefaultCount(), 5);
  // Refused even for index 0, which a text list answers.
  EXPECT_EQ(RaisedCode([&] { text.GetTextLength(0); }), SDK_ERR_NOT_SUPPORTED);
}

}  // namespace
