// Flash text tags: the filter that widens designer text, the tag manager's
// expansion ("<?" name "?>" from text-table lines and slot dictionaries), the
// dictionaries themselves (sorted keys, replacement, the capacity refusal) and
// the slot UI item that lends its dictionary while the slot draws.
#include "flash/game_flash_ui_tag_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "flash/game_flash_text_filter.h"
#include "flash/game_flash_ui_item.h"
#include "flash/game_flash_ui_tag_item.h"
#include "kernel/string_hash.h"
#include "support/log_capture.h"
#include "tables/stx_table.h"
#include "writers/stx_writer.h"

namespace {

std::u16string Filtered(GameFlashTextFilter* filter, const char* text, int32_t capacity = 256) {
  std::vector<char16_t> out(size_t(capacity) + 1, u'#');
  const int32_t n = filter->Filter(out.data(), capacity, text);
  EXPECT_EQ(out[size_t(n)], 0) << "the output is terminated after the units written";
  return std::u16string(out.data(), size_t(n));
}

// Serves text tables by file name, as the language package would.
struct TablePackage {
  std::map<std::string, std::vector<uint8_t>> files;
  static void Source(void* context, const char* name, const void** data, size_t* size) {
    auto* package = static_cast<TablePackage*>(context);
    auto it = package->files.find(name);
    *data = it != package->files.end() ? it->second.data() : nullptr;
    *size = it != package->files.end() ? it->second.size() : 0;
  }
};

class FlashTagTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(StxWrite({{5, u"Line five"}, {7, u"<b>"}}, {}, &image, &error)) << error;
    package_.files["A-Adventure.stx"] = image;
    ASSERT_NE(StxTableSet::Create(TablePackage::Source, &package_), nullptr);
    manager_ = CreateUiTagManager();
    slot_.CreateDictionary(8);
  }
  void TearDown() override {
    slot_.DeleteDictionary();
    DestroyUiTagManager();
    StxTableSet::Destroy();
  }

  TablePackage package_;
  GameFlasuUiTagManager* manager_ = nullptr;
  GameFlashUiItem slot_;
};

TEST(FlashTextFilterTest, WidensBytesAndTurnsAngleBracketsIntoParentheses) {
  GameFlashTextFilter* filter = GetDefaultTextFilter();
  EXPECT_EQ(Filtered(filter, "a<b>c"), u"a(b)c");
  EXPECT_EQ(Filtered(filter, "\xE9t\xE9"), u"\u00E9t\u00E9");  // one byte, one unit
  EXPECT_EQ(Filtered(filter, nullptr), u"");
  EXPECT_EQ(Filtered(filter, "<?name?>"), u"(?name?)");  // the plain filter knows no tags
  EXPECT_EQ(Filtered(filter, "abcdef", 4), u"abc");
  EXPECT_EQ(Filtered(filter, "abcdef", 1), u"");
  char16_t untouched = u'#';
  EXPECT_EQ(filter->Filter(&untouched, 0, "abc"), 0);
  EXPECT_EQ(untouched, u'#');
}

TEST(FlashTextFilterTest, WideCopyIsBoundedAndTerminated) {
  char16_t out[4] = {u'#', u'#', u'#', u'#'};
  EXPECT_EQ(CopyWideString(out, 3, u"<xyz>", 5), 2);
  EXPECT_EQ(std::u16string(out), u"<x");
  EXPECT_EQ(WideStringLength(u"abc"), 3);
  EXPECT_EQ(WideStringLength(nullptr), 0);
}

TEST(FlashTextFilterTest, TheHolderFollowsTheTagManager) {
  EXPECT_EQ(GetCurrentTextFilter(), GetDefaultTextFilter());
  GameFlasuUiTagManager* manager = CreateUiTagManager();
  EXPECT_EQ(CreateUiTagManager(), manager);
  EXPECT_EQ(GetCurrentTextFilter(), manager);
  DestroyUiTagManager();
  EXPECT_EQ(GetUiTagManager(), nullptr);
  EXPECT_EQ(GetCurrentTextFilter(), GetDefaultTextFilter());
}

TEST_F(FlashTagTest, ReplacesTagsFromTableLinesAndTheDrawingSlotsDictionary) {
  const std::string long_name(70, 'k');
  const std::string cut_name(63, 'k');
  slot_.SetText(KtStringHash("who"), u"Mira");
  slot_.SetText(KtStringHash("a"), u"A");
  slot_.SetText(KtStringHash("b"), u"<B>");
  slot_.SetText(KtStringHash(cut_name.c_str()), u"cut");
  slot_.SetText(KtStringHash("SysText:Adventure:5"), u"shadowed");
  slot_.SetText(KtStringHash("SysText:Adventure:6"), u"from the slot");
  slot_.Activate();
  struct Case {
    const char* text;
    const char16_t* expected;
  } cases[] = {
      {"Hello <?who?>!", u"Hello Mira!"},
      {"<?who?>", u"Mira"},
      {"[<?nobody?>]", u"[]"},                          // unknown tags vanish
      {"<?a?><?b?><?a?>", u"A<B>A"},                     // adjacent; resolved brackets stay
      {"x<?a<?b?>?>y", u"x?)y"},                         // no nesting: the name runs to the first "?>"
      {"<?a", u"(?a"},                                   // unclosed: literal
      {"a?><?b", u"a?)(?b"},                             // a close before the open is text
      {"<?" "?>", u""},                                  // the empty name resolves to nothing
      {"[<?SysText:Adventure:5?>]", u"[Line five]"},     // the table line wins over the slot
      {"<?SysText:Adventure:7?>", u"<b>"},
      {"<?SysText:Adventure5?>", u""},                   // no second colon
      {"<?SysText:Nowhere:5?>", u""},                    // unknown table key
      {"<?SysText:Adventure:6?>", u"from the slot"},     // no such line: the slot is asked next
  };
  for (const Case& c : cases) EXPECT_EQ(Filtered(manager_, c.text), c.expected) << c.text;
  const std::string long_tag = "<?" + long_name + "?>";
  EXPECT_EQ(Filtered(manager_, long_tag.c_str()), u"cut") << "looked up by its first 63 bytes";
  slot_.Deactivate();
  EXPECT_EQ(Filtered(manager_, "Hello <?who?>!"), u"Hello !") << "a slot not drawing resolves nothing";
  EXPECT_EQ(Filtered(manager_, "<?SysText:Adventure:5?>"), u"Line five");
}

TEST_F(FlashTagTest, ExpansionStaysWithinTheCapacity) {
  slot_.SetText(KtStringHash("who"), u"Mirabelle");
  slot_.Activate();
  EXPECT_EQ(Filtered(manager_, "Hi <?who?>!", 1), u"");
  EXPECT_EQ(Filtered(manager_, "Hi <?who?>!", 4), u"Hi ");
  EXPECT_EQ(Filtered(manager_, "Hi <?who?>!", 8), u"Hi Mira");
  EXPECT_EQ(Filtered(manager_, "Hi <?who?>!", 13), u"Hi Mirabelle");
  EXPECT_EQ(Filtered(manager_, "Hi <?who?>!", 14), u"Hi Mirabelle!");
  slot_.Deactivate();
}

TEST_F(FlashTagTest, SlotsAreAskedInTheOrderTheyStartedDrawing) {
  GameFlashUiItem other;
  other.CreateDictionary(2);
  other.SetText(KtStringHash("who"), u"Other");
  slot_.SetText(KtStringHash("who"), u"Mine");
  other.Activate();
  slot_.Activate();
  slot_.Activate();  // listed once
  EXPECT_EQ(Filtered(manager_, "<?who?>"), u"Other");
  other.Deactivate();
  EXPECT_EQ(Filtered(manager_, "<?who?>"), u"Mine");
  slot_.Deactivate();
  EXPECT_EQ(manager_->FirstItem(), manager_->GetSystemTextItem());
  EXPECT_EQ(manager_->FirstItem()->next, nullptr);
}

TEST_F(FlashTagTest, DeletingALentDictionaryTakesItOutOfTheList) {
  slot_.SetText(KtStringHash("who"), u"Mine");
  slot_.Activate();
  slot_.CreateDictionary(4);  // the old one goes, the new one is not lent
  EXPECT_EQ(manager_->FirstItem()->next, nullptr);
  EXPECT_EQ(Filtered(manager_, "<?who?>"), u"");
  slot_.CreateDictionary(0);
  EXPECT_EQ(slot_.GetDictionary(), nullptr);
  slot_.SetText(1, u"ignored");  // nothing without a dictionary
  slot_.Activate();
  EXPECT_EQ(manager_->FirstItem()->next, nullptr);
}

TEST(FlashDictionaryTest, KeepsKeysSortedAsUnsignedAndReplacesInPlace) {
  DictionaryTagItem dictionary(6);
  const char16_t* a = u"a";
  const char16_t* b = u"b";
  EXPECT_EQ(dictionary.Set(0x80000000u, a), 1);
  EXPECT_EQ(dictionary.Set(5, a), 1);
  EXPECT_EQ(dictionary.Set(0xFFFFFFFFu, a), 1);
  EXPECT_EQ(dictionary.Set(7, a), 1);
  EXPECT_EQ(dictionary.Set(5, b), 0);
  EXPECT_EQ(dictionary.Count(), 4);
  const uint32_t expected[] = {5, 7, 0x80000000u, 0xFFFFFFFFu};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(dictionary.KeyAt(i), expected[i]) << i;
  EXPECT_EQ(dictionary.Find(5), b);
  EXPECT_EQ(dictionary.Find(6), nullptr);
  dictionary.Remove(0x80000000u);
  dictionary.Remove(6);  // absent: nothing
  EXPECT_EQ(dictionary.Count(), 3);
  EXPECT_EQ(dictionary.KeyAt(2), 0xFFFFFFFFu);
  EXPECT_EQ(dictionary.Find(0xFFFFFFFFu), a);
  EXPECT_EQ(dictionary.Resolve("x"), nullptr);
  EXPECT_EQ(dictionary.Set(KtStringHash("x"), b), 1);
  EXPECT_EQ(dictionary.Resolve("x"), b);
}

TEST(FlashDictionaryTest, RefusesANewKeyBeyondItsCapacityWithALogLine) {
  DictionaryTagItem dictionary(2);
  EXPECT_EQ(dictionary.Set(20, u"a"), 1);
  EXPECT_EQ(dictionary.Set(10, u"b"), 1);
  int32_t result = 0;
  const std::string log = q7test::CaptureLog(KtLogLevel::kError, [&] { result = dictionary.Set(15, u"c"); });
  EXPECT_EQ(result, -1);
  EXPECT_NE(log.find("dictionary"), std::string::npos) << log;
  EXPECT_EQ(dictionary.Count(), 2);
  EXPECT_EQ(dictionary.KeyAt(0), 10u);
  EXPECT_EQ(dictionary.KeyAt(1), 20u);
  EXPECT_EQ(dictionary.Find(15), nullptr);
  EXPECT_EQ(dictionary.Set(20, u"d"), 0) << "a known key is still replaced when full";
  dictionary.Remove(10);
  EXPECT_EQ(dictionary.Set(15, u"c"), 1) << "room again after a removal";
}

}  // namespace
