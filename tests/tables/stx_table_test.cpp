#include "tables/stx_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "files/package_index.h"
#include "writers/ktc_writer.h"
#include "writers/stx_writer.h"
#include "kernel/byte_order.h"
#include "kernel/heap.h"
#include "support/temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Entries = std::vector<StxEntry>;

Bytes Write(const Entries& entries, uint32_t entrySize = 8) {
  Bytes image;
  std::string error;
  StxWriterOptions options;
  options.entry_size = entrySize;
  EXPECT_TRUE(StxWrite(entries, options, &image, &error)) << error;
  return image;
}

std::u16string Text(const char16_t* text) { return text != nullptr ? std::u16string(text) : u"<null>"; }

// ---------------------------------------------------------------------------
// Lookups

struct LookupCase {
  const char* name;
  Entries entries;
  uint32_t entry_size;
  std::vector<uint32_t> absent;
};

TEST(StxTable, LooksUpEveryIdAndNothingElse) {
  const std::vector<LookupCase> cases = {
      {"empty", {}, 8, {0, 1, 0xFFFFFFFF}},
      {"single entry", {{7, u"only"}}, 8, {0, 6, 8, 0xFFFFFFFF}},
      {"empty text", {{1, u""}, {2, u"two"}}, 8, {0, 3}},
      {"entries of 12 bytes", {{1, u"a"}, {5, u"b"}, {9, u"c"}}, 12, {0, 2, 10}},
      {"entries of 33 bytes", {{1, u"a"}, {5, u"b"}, {9, u"c"}, {11, u"d"}}, 33, {4, 10, 12}},
      {"ids compared unsigned",
       {{0, u"zero"}, {0x7FFFFFFF, u"max signed"}, {0x80000000, u"min negative"}, {0xFFFFFFFF, u"all ones"}},
       8,
       {1, 0x7FFFFFFE, 0x80000001, 0xFFFFFFFE}},
      {"Japanese and a line break", {{100, u"第一章\r\n始まり"}, {200, u"😀"}}, 8, {150}},
  };
  for (const LookupCase& test : cases) {
    SCOPED_TRACE(test.name);
    const Bytes image = Write(test.entries, test.entry_size);
    const StxTable table(image.data(), image.size());
    ASSERT_TRUE(table.IsLoaded());
    EXPECT_EQ(table.GetCount(), int32_t(test.entries.size()));
    for (const StxEntry& entry : test.entries) EXPECT_EQ(Text(table.GetText(entry.id)), entry.text) << entry.id;
    for (uint32_t id : test.absent) EXPECT_EQ(table.GetText(id), nullptr) << id;
  }
}

TEST(StxTable, NegativeLastIndexIsAnEmptyTable) {
  for (int32_t last : {-1, -2, INT32_MIN}) {
    Bytes image = Write({{0, u"a"}, {1, u"b"}});
    WriteLe32(image.data() + 0x14, static_cast<uint32_t>(last));
    const StxTable table(image.data(), image.size());
    EXPECT_TRUE(table.IsLoaded()) << last;
    EXPECT_EQ(table.GetCount(), 0);
    for (uint32_t id : {0u, 1u, 0xFFFFFFFFu}) EXPECT_EQ(table.GetText(id), nullptr) << last << " " << id;
  }
}

TEST(StxTable, FindsEveryIdOfALargeTable) {
  Entries entries;
  for (uint32_t i = 0; i < 5000; ++i)
    entries.push_back({i * 7 + 3, u"text " + std::u16string(1, char16_t(u'A' + i % 26))});
  const Bytes image = Write(entries, 16);
  const StxTable table(image.data(), image.size());
  for (const StxEntry& entry : entries) {
    ASSERT_EQ(Text(table.GetText(entry.id)), entry.text) << entry.id;
    ASSERT_EQ(table.GetText(entry.id + 1), nullptr) << entry.id + 1;
  }
  EXPECT_EQ(table.GetText(0), nullptr);
  EXPECT_EQ(table.GetId(4999), 4999u * 7 + 3);
}

TEST(StxTable, DefaultAndNullHandlesFindNothing) {
  const StxTable none;
  const StxTable null(nullptr, 100);
  for (const StxTable* table : {&none, &null}) {
    EXPECT_FALSE(table->IsLoaded());
    EXPECT_EQ(table->GetText(0), nullptr);
    EXPECT_EQ(table->GetCount(), 0);
    EXPECT_EQ(table->GetTextAt(0), nullptr);
  }
}

// ---------------------------------------------------------------------------
// Damaged images: refused whole, by the engine and by the tool's reader alike.

struct DamageCase {
  const char* name;
  void (*damage)(Bytes* image);
};

TEST(StxTable, RefusesDamagedImages) {
  const Entries entries = {{1, u"one"}, {2, u"two"}, {3, u""}};
  const std::vector<DamageCase> cases = {
      {"header cut short", [](Bytes* image) { image->resize(0x17); }},
      {"entry array past the end", [](Bytes* image) { WriteLe32(image->data() + 0x14, 1000); }},
      {"entry array offset past the end", [](Bytes* image) { WriteLe32(image->data() + 0x0C, 0xFFFFFFF0); }},
      {"count times size would overflow 32 bits",
       [](Bytes* image) {
         WriteLe32(image->data() + 0x10, 0x80000000);
         WriteLe32(image->data() + 0x14, 0x7FFFFFFF);
       }},
      {"largest count and size",
       [](Bytes* image) {
         WriteLe32(image->data() + 0x0C, 0xFFFFFFFF);
         WriteLe32(image->data() + 0x10, 0xFFFFFFFF);
         WriteLe32(image->data() + 0x14, 0x7FFFFFFF);
       }},
      {"entry size 0", [](Bytes* image) { WriteLe32(image->data() + 0x10, 0); }},
      {"entry size 7", [](Bytes* image) { WriteLe32(image->data() + 0x10, 7); }},
      {"text offset past the end", [](Bytes* image) { WriteLe32(image->data() + 0x18 + 8 + 4, 0xFFFFFFFE); }},
      {"text offset at the end", [](Bytes* image) { WriteLe32(image->data() + 0x18 + 4, uint32_t(image->size())); }},
      {"text offset odd", [](Bytes* image) { WriteLe32(image->data() + 0x18 + 4, 0x31); }},
      {"text without its terminator",
       [](Bytes* image) {
         // Every unit of the texts becomes 'x': no NUL unit ends any of them.
         for (size_t i = 0x30; i < image->size(); i += 2) (*image)[i] = 'x';
       }},
  };
  for (const DamageCase& test : cases) {
    SCOPED_TRACE(test.name);
    Bytes image = Write(entries);
    test.damage(&image);
    EXPECT_FALSE(StxTable::Validate(image.data(), image.size(), nullptr));
    const StxTable table(image.data(), image.size(), test.name);
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_EQ(table.GetText(1), nullptr);
    Entries read;
    std::string error;
    EXPECT_FALSE(StxRead(image.data(), image.size(), &read, nullptr, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(StxTable, RefusesEveryCutOfAnImage) {
  const Bytes image = Write({{1, u"one"}, {2, u"第二"}, {3, u""}}, 12);
  for (size_t size = 0; size < image.size(); ++size) {
    // A copy of exactly that many bytes, so that a read past it shows under ASan.
    const Bytes cut(image.begin(), image.begin() + size);
    EXPECT_FALSE(StxTable::Validate(cut.data(), cut.size(), nullptr)) << size;
    Entries read;
    std::string error;
    EXPECT_FALSE(StxRead(cut.data(), cut.size(), &read, nullptr, &error)) << size;
  }
  EXPECT_TRUE(StxTable(image.data(), image.size()).IsLoaded());
  const Bytes cut(image.begin(), image.end() - 1);
  EXPECT_FALSE(StxTable(cut.data(), cut.size(), "cut").IsLoaded());
}

TEST(StxTable, RefusesTextsOffATwoByteBoundaryInMemory) {
  const Bytes image = Write({{1, u"one"}});
  Bytes shifted(image.size() + 1);
  std::memcpy(shifted.data() + 1, image.data(), image.size());
  EXPECT_FALSE(StxTable(shifted.data() + 1, image.size()).IsLoaded());
}

// ---------------------------------------------------------------------------
// Table numbers and key names

TEST(FindStxTableIndex, ComparesKeyHashesCaseSensitively) {
  const std::vector<std::pair<const char*, int32_t>> cases = {
      {"ArtWork", 35}, {"Artwork", -1}, {"artwork", -1},      {"Adventure", 0}, {"Movie", 39},
      {"Movie33", 49}, {"Movie03", 48}, {"CharacterName", 2}, {"", -1},         {nullptr, -1},
  };
  for (const auto& [key, number] : cases) EXPECT_EQ(FindStxTableIndex(key), number) << (key ? key : "null");
  for (int32_t i = 0; i < kStxTableCount; ++i) EXPECT_EQ(FindStxTableIndex(GetStxTableKey(i)), i) << i;
  EXPECT_STREQ(GetStxTableKey(kStxTableCount - 1), "Movie33");
  EXPECT_STREQ(GetStxTableFileName(kStxTableCount - 1), "Movie33.stx");
  EXPECT_EQ(GetStxTableKey(50), nullptr);
  EXPECT_EQ(GetStxTableFileName(-1), nullptr);
}

TEST(StxTableSet, FindsTablesByExactFileName) {
  EXPECT_EQ(StxTableSet::FindByFile("O-Artwork.stx"), 35);
  EXPECT_EQ(StxTableSet::FindByFile("A-Adventure.stx"), 0);
  EXPECT_EQ(StxTableSet::FindByFile("Movie33.stx"), 49);
  EXPECT_EQ(StxTableSet::FindByFile("O-ArtWork.stx"), -1);
  EXPECT_EQ(StxTableSet::FindByFile("A-Adventure"), -1);
  EXPECT_EQ(StxTableSet::FindByFile(nullptr), -1);
}

// ---------------------------------------------------------------------------
// The set

// Serves images by file name, as the language package would.
struct FakePackage {
  std::map<std::string, Bytes> files;
  int32_t requests = 0;

  static void Source(void* context, const char* name, const void** data, size_t* size) {
    auto* package = static_cast<FakePackage*>(context);
    ++package->requests;
    auto it = package->files.find(name);
    *data = it != package->files.end() ? it->second.data() : nullptr;
    *size = it != package->files.end() ? it->second.size() : 0;
  }
};

class StxTableSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    package_.files["A-Adventure.stx"] = Write({{0, u"調査開始"}, {1, u"Investigate"}});
    package_.files["O-Artwork.stx"] = Write({{5, u"Sketch"}});
    package_.files["Movie33.stx"] = Write({{0xFFFFFFFF, u"last"}});
    Bytes cut = Write({{1, u"damaged"}});
    cut.resize(cut.size() - 1);
    package_.files["D-Menu.stx"] = cut;
  }
  void TearDown() override { StxTableSet::Destroy(); }

  FakePackage package_;
};

TEST_F(StxTableSetTest, CreateLoadsTheFiftyTablesIntoTheGlobalSet) {
  EXPECT_EQ(StxTableSet::GetInstance(), nullptr);
  EXPECT_EQ(GetStxText(0, 0), nullptr);  // before Create: no set, no text
  StxTableSet* set = StxTableSet::Create(FakePackage::Source, &package_);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(StxTableSet::GetInstance(), set);
  EXPECT_EQ(package_.requests, kStxTableCount);

  EXPECT_EQ(Text(GetStxText(0, 0)), u"調査開始");
  EXPECT_EQ(Text(GetStxText(set, 0, 1)), u"Investigate");
  EXPECT_EQ(Text(GetStxText(FindStxTableIndex("ArtWork"), 5)), u"Sketch");
  EXPECT_EQ(Text(GetStxText(49, 0xFFFFFFFF)), u"last");
  // Missing and damaged files give handles on no image.
  for (int32_t number : {1, 23}) {
    ASSERT_NE(set->GetTable(number), nullptr) << number;
    EXPECT_FALSE(set->GetTable(number)->IsLoaded()) << number;
    EXPECT_EQ(GetStxText(number, 1), nullptr) << number;
  }
  // Numbers outside the set, ids outside a table, no set.
  EXPECT_EQ(GetStxText(-1, 0), nullptr);
  EXPECT_EQ(GetStxText(50, 0), nullptr);
  EXPECT_EQ(GetStxText(0, 2), nullptr);
  EXPECT_EQ(GetStxText(nullptr, 0, 0), nullptr);

  StxTableSet::Destroy();
  EXPECT_EQ(StxTableSet::GetInstance(), nullptr);
  EXPECT_EQ(GetStxText(0, 0), nullptr);
}

TEST_F(StxTableSetTest, LoadingAgainReplacesEveryHandleWithoutLeaking) {
  StxTableSet set;
  ASSERT_TRUE(LoadStxTables(&set, FakePackage::Source, &package_));
  const int32_t blocks = KtHeapUsedBlockCount(kKtHeapKernel);
  package_.files["A-Adventure.stx"] = Write({{0, u"reloaded"}});
  ASSERT_TRUE(LoadStxTables(&set, FakePackage::Source, &package_));
  EXPECT_EQ(KtHeapUsedBlockCount(kKtHeapKernel), blocks);
  EXPECT_EQ(Text(GetStxText(&set, 0, 0)), u"reloaded");
  for (int32_t i = 0; i < kStxTableCount; ++i) EXPECT_NE(set.GetTable(i), nullptr) << i;
}

TEST_F(StxTableSetTest, ReplaceAndClear) {
  StxTableSet set;
  ASSERT_TRUE(LoadStxTables(&set, FakePackage::Source, &package_));
  const Bytes replacement = Write({{9, u"new key item"}});
  EXPECT_EQ(set.Replace("A-KeyItem.stx", replacement.data(), replacement.size()), 1);
  EXPECT_EQ(Text(GetStxText(&set, 1, 9)), u"new key item");
  EXPECT_EQ(set.Replace("A-Keyitem.stx", replacement.data(), replacement.size()), -1);
  EXPECT_EQ(set.Replace(nullptr, replacement.data(), replacement.size()), -1);

  set.Clear(-1);  // none
  set.Clear(kStxTableCount);
  EXPECT_NE(set.GetTable(1), nullptr);
  set.Clear(1);
  EXPECT_EQ(set.GetTable(1), nullptr);
  EXPECT_EQ(GetStxText(&set, 1, 9), nullptr);
  EXPECT_NE(GetStxText(&set, 0, 0), nullptr);
  set.Clear();
  for (int32_t i = 0; i < kStxTableCount; ++i) EXPECT_EQ(set.GetTable(i), nullptr) << i;
}

// Images as a package index holds them: each entry in a heap block of its own.
TEST(StxTableSetPackage, LoadsTablesFromAPackageIndex) {
  KtcNode root;
  root.directory = true;
  for (const auto& [name, entries] : {std::pair<const char*, Entries>{"A-Adventure.stx", {{0, u"調査"}, {1, u"移動"}}},
                                      std::pair<const char*, Entries>{"O-Artwork.stx", {{35, u"設定資料"}}}}) {
    KtcNode file;
    file.name = name;
    file.data = Write(entries);
    file.storage = KtcStorage::kStored;
    root.children.push_back(file);
  }
  Bytes image;
  std::string error;
  ASSERT_TRUE(KtcWrite(root, KtcWriterOptions{}, &image, nullptr, &error)) << error;
  PackageIndex* index = PackageIndex::Build(image.data(), image.size(), "game_resident_US.ktc", 0);
  ASSERT_NE(index, nullptr);
  ASSERT_TRUE(index->AreCopyJobsDone());  // entries this small are copied at once

  StxTableSet set;
  ASSERT_TRUE(LoadStxTables(
      &set,
      [](void* context, const char* name, const void** data, size_t* size) {
        const auto* package = static_cast<const PackageIndex*>(context);
        *data = package->GetData(name);
        *size = *data != nullptr ? size_t(package->GetSize(name)) : 0;
      },
      index));
  EXPECT_EQ(Text(GetStxText(&set, 0, 1)), u"移動");
  EXPECT_EQ(Text(GetStxText(&set, FindStxTableIndex("ArtWork"), 35)), u"設定資料");
  EXPECT_EQ(GetStxText(&set, 1, 0), nullptr);
  set.Clear();
  index->Release();
  KtHeapFree(index);
}

TEST(StxTableSetDefault, WithoutTheResidentManagerEveryTableIsEmpty) {
  StxTableSet set;
  EXPECT_TRUE(LoadStxTables(&set));
  for (int32_t i = 0; i < kStxTableCount; ++i) {
    ASSERT_NE(set.GetTable(i), nullptr);
    EXPECT_FALSE(set.GetTable(i)->IsLoaded());
  }
  EXPECT_FALSE(LoadStxTables(nullptr));
}

// ---------------------------------------------------------------------------
// The writer and its text form

TEST(StxWriter, WritesTheHeaderEntriesAndSharedTexts) {
  const Bytes image = Write({{20, u"same"}, {10, u"same"}, {30, u"other"}}, 12);
  uint32_t word;
  EXPECT_EQ(std::memcmp(image.data(), "STXT", 4), 0);
  std::memcpy(&word, image.data() + 0x08, 4);
  EXPECT_EQ(word, 3u);
  std::memcpy(&word, image.data() + 0x0C, 4);
  EXPECT_EQ(word, 0x18u);
  std::memcpy(&word, image.data() + 0x10, 4);
  EXPECT_EQ(word, 12u);
  std::memcpy(&word, image.data() + 0x14, 4);
  EXPECT_EQ(word, 2u);
  std::memcpy(&word, image.data() + 0x18, 4);
  EXPECT_EQ(word, 10u);                               // sorted
  EXPECT_EQ(image.size(), 0x18u + 3 * 12 + 10 + 12);  // "same" once
  const StxTable table(image.data(), image.size());
  EXPECT_EQ(table.GetText(10), table.GetText(20));
}

TEST(StxWriter, RefusesWhatATableCannotHold) {
  const std::vector<std::pair<const char*, Entries>> cases = {
      {"repeated id", {{5, u"a"}, {6, u"b"}, {5, u"c"}}},
      {"NUL inside a text", {{5, std::u16string(u"a\0b", 3)}}},
  };
  for (const auto& [name, entries] : cases) {
    Bytes image;
    std::string error;
    EXPECT_FALSE(StxWrite(entries, StxWriterOptions{}, &image, &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
  Bytes image;
  std::string error;
  EXPECT_FALSE(StxWrite({{1, u"a"}}, StxWriterOptions{7}, &image, &error));
}

TEST(StxTextForm, Parses) {
  const std::vector<std::pair<const char*, Entries>> cases = {
      {"", {}},
      {"# only a comment\n\n   \n", {}},
      {"1\tone\n2\ttwo", {{1, u"one"}, {2, u"two"}}},
      {"\xEF\xBB\xBF"
       "1\tbom\r\n2\tcrlf\r\n",
       {{1, u"bom"}, {2, u"crlf"}}},
      {"0x10\thex\n4294967295\tlast\n0xFFFFFFFF\tagain\n",
       {{16, u"hex"}, {0xFFFFFFFF, u"last"}, {0xFFFFFFFF, u"again"}}},
      {"7\n8\t\n", {{7, u""}, {8, u""}}},
      {"3\t  spaced  \n", {{3, u"  spaced  "}}},
      {"1\tline\\nbreak\\r\\t\\\\ # not a comment\n", {{1, u"line\r\nbreak\r\t\\ # not a comment"}}},
      {"1\t\\u0001\\u00e9\\uD83D\\uDE00\\uDC00\n", {{1, u"\u0001\u00E9\U0001F600\xDC00"}}},
      {"2\t第一章「始まり」😀\n", {{2, u"第一章「始まり」😀"}}},
  };
  for (const auto& [text, expected] : cases) {
    Entries entries;
    std::string error;
    EXPECT_TRUE(StxParseText(text, &entries, &error)) << text << ": " << error;
    EXPECT_EQ(entries, expected) << text;
  }
}

TEST(StxTextForm, NamesTheLineOfAFault) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"1\tok\n100 spaced\n", "line 2"},
      {"abc\tx\n", "line 1"},
      {"4294967296\tx\n", "line 1"},
      {"0x\tx\n", "line 1"},
      {"-1\tx\n", "line 1"},
      {"\n\n1\tbad \\q escape\n", "line 3"},
      {"1\ttrailing \\\n", "line 1"},
      {"1\t\\u12\n", "line 1"},
      {"1\t\\u0000\n", "line 1"},
      {"1\t\xC3\x28\n", "line 1"},
      {"1\t\xED\xA0\x80\n", "line 1"},  // a surrogate written in UTF-8
      {"1\t\xC0\xAF\n", "line 1"},      // overlong
  };
  for (const auto& [text, where] : cases) {
    Entries entries;
    std::string error;
    EXPECT_FALSE(StxParseText(text, &entries, &error)) << text;
    EXPECT_EQ(error.rfind(where, 0), 0u) << text << ": " << error;
  }
  Entries entries;
  std::string error;
  EXPECT_FALSE(StxParseText(std::string_view("1\ta\0b", 5), &entries, &error));
}

TEST(StxTextForm, FormatsWhatParsesBackUnchanged) {
  const Entries entries = {
      {0, u""},
      {1, u"plain"},
      {2, u"line\r\nbreak"},
      {3, u"lone \r and lone \n and tab \t"},
      {4, u"back\\slash \\n"},
      {5, u"\u0001\u007F\u0085"},
      {6, u"\xD800 lone high, \xDC00 lone low, \xD83D\xDE00 pair, \xD83D"},
      {7, u"日本語のテキスト"},
      {4294967295u, u"end\r"},
  };
  const std::string text = StxFormatText(entries);
  EXPECT_NE(text.find("2\tline\\nbreak\n"), std::string::npos) << text;
  EXPECT_NE(text.find("3\tlone \\r and lone \\u000A and tab \\t\n"), std::string::npos) << text;
  EXPECT_NE(text.find("4\tback\\\\slash \\\\n\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\\uD800 lone high, \\uDC00 lone low, 😀 pair, \\uD83D\n"), std::string::npos) << text;
  EXPECT_NE(text.find("7\t日本語のテキスト\n"), std::string::npos) << text;
  Entries back;
  std::string error;
  ASSERT_TRUE(StxParseText(text, &back, &error)) << error;
  EXPECT_EQ(back, entries);
  // And through an image: the tool's dump of a built table is the source again.
  Entries read;
  const Bytes image = Write(entries);
  ASSERT_TRUE(StxRead(image.data(), image.size(), &read, nullptr, &error)) << error;
  EXPECT_EQ(StxFormatText(read), text);
}

}  // namespace
