#include "tables/data_table_row.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tables/stx_table.h"
#include "writers/dat_writer.h"
#include "writers/stx_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

enum Slot : int32_t {
  kLabel,
  kS8,
  kU8,
  kS16,
  kU16,
  kS32,
  kU32,
  kF32,
  kF64,
  kFlag,
  kRefer,
  kAscii,
  kWide,
  kText,
  kScores,
  kMissing,
  kSlotCount
};

const DataColumnBinding kColumns[] = {
    {"ラベル", kLabel}, {"s8", kS8},       {"u8", kU8},         {"s16", kS16},     {"u16", kU16},
    {"s32", kS32},      {"u32", kU32},     {"f32", kF32},       {"f64", kF64},     {"flag", kFlag},
    {"refer", kRefer},  {"ascii", kAscii}, {"wide", kWide},     {"text", kText},   {"scores", kScores},
    {"not in the file", kMissing},         {"", 0},
};

// A table class as the game declares them: columns bound to slots, the label index kept.
class AllTypesTable : public DataTable {
 public:
  int32_t SlotOffset(int32_t slot) const override { return slot >= 0 && slot < kSlotCount ? slots_[slot] : -1; }
  bool Load(const void* image, size_t size) {
    if (!Parse(image, size)) return false;
    missing_ = !ResolveColumns(slots_, kColumns);
    label_index_ = GetLabelIndex("ラベル", 0);
    return true;
  }
  DataTableRow FindRow(const char* label) const { return DataTableRow::Find(this, label, label_index_); }
  bool missing_ = false;

 private:
  int32_t slots_[kSlotCount] = {};
  const LabelIndex* label_index_ = nullptr;
};

const char kTableText[] =
    "ラベル:LABEL\ts8:s8\tu8:u8\ts16:s16\tu16:u16\ts32:s32\tu32:u32\tf32:f32\tf64:f64\tflag:s16\trefer:REFER\t"
    "ascii:ASCII\twide:UTF16\ttext:u16\tscores:u32[3]\t[1]\t[2]\n"
    "first\t-128\t255\t-32768\t65535\t-2147483648\t4294967295\t1.5\t-0.1\t-1\tsecond\t\t最初\t100\t10\t20\t30\n"
    "second\t127\t0\t32767\t0\t2147483647\t0xFFFFFF\t-3.25e10\t1e300\t0\tfirst\tscript.txt\t\\uD800x\t999\t1\t2\t3\n";

class DataTableRowTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(DatBuildFromText(kTableText, &image_, &error)) << error;
    ASSERT_TRUE(table_.Load(image_.data(), image_.size()));
  }
  void TearDown() override { StxTableSet::Destroy(); }

  Bytes image_;
  AllTypesTable table_;
};

TEST_F(DataTableRowTest, ReadsEveryKind) {
  EXPECT_TRUE(table_.missing_);  // "not in the file"
  const DataTableRow first = table_.FindRow("first");
  ASSERT_TRUE(first);
  EXPECT_STREQ(first.GetString(kLabel), "first");
  EXPECT_EQ(first.GetS8(kS8), -128);
  EXPECT_EQ(first.GetU8(kU8), 255);
  EXPECT_EQ(first.GetS16(kS16), -32768);
  EXPECT_EQ(first.GetU16(kU16), 65535);
  EXPECT_EQ(first.GetS32(kS32), INT32_MIN);
  EXPECT_EQ(first.GetU32(kU32), 0xFFFFFFFFu);
  EXPECT_EQ(first.GetF32(kF32), 1.5f);
  EXPECT_EQ(first.GetF64(kF64), -0.1);
  EXPECT_TRUE(first.GetFlag(kFlag));
  EXPECT_STREQ(first.GetString(kRefer), "second");
  EXPECT_STREQ(first.GetString(kAscii), "");
  EXPECT_FALSE(first.IsNonEmpty(kAscii));
  EXPECT_EQ(std::u16string(first.GetWideString(kWide)), u"最初");
  EXPECT_EQ(first.GetU16(kText), 100);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(first.GetU32(kScores, i), uint32_t(10 * (i + 1))) << i;

  const DataTableRow second = table_.FindRow("second");
  ASSERT_TRUE(second);
  EXPECT_EQ(second.GetS8(kS8), 127);
  EXPECT_EQ(second.GetS16(kS16), 32767);
  EXPECT_EQ(second.GetS32(kS32), INT32_MAX);
  EXPECT_EQ(second.GetU32(kU32), 0xFFFFFFu);
  EXPECT_EQ(second.GetF32(kF32), -3.25e10f);
  EXPECT_EQ(second.GetF64(kF64), 1e300);
  EXPECT_FALSE(second.GetFlag(kFlag));
  EXPECT_TRUE(second.IsNonEmpty(kAscii));
  EXPECT_STREQ(second.GetString(kAscii), "script.txt");
  EXPECT_EQ(std::u16string(second.GetWideString(kWide)), std::u16string(u"\xD800x"));
  // A REFER names another row by its label.
  EXPECT_EQ(table_.FindRow(second.GetString(kRefer)).row, first.row);
}

TEST_F(DataTableRowTest, TextsComeFromTheTextTableSet) {
  const DataTableRow first = table_.FindRow("first");
  EXPECT_EQ(first.GetText(kText, 23), nullptr);  // no set yet

  std::vector<uint8_t> stx;
  std::string error;
  ASSERT_TRUE(StxWrite({{100, u"百"}, {999, u"九百九十九"}}, {}, &stx, &error)) << error;
  struct Source {
    const std::vector<uint8_t>* menu;
  } source{&stx};
  ASSERT_NE(StxTableSet::Create(
                [](void* context, const char* fileName, const void** data, size_t* size) {
                  const Source* s = static_cast<const Source*>(context);
                  const bool menu = std::strcmp(fileName, GetStxTableFileName(23)) == 0;
                  *data = menu ? s->menu->data() : nullptr;
                  *size = menu ? s->menu->size() : 0;
                },
                &source),
            nullptr);
  EXPECT_EQ(std::u16string(first.GetText(kText, 23)), u"百");
  EXPECT_EQ(std::u16string(table_.FindRow("second").GetText(kText, 23)), u"九百九十九");
  EXPECT_EQ(first.GetText(kText, 24), nullptr);  // table not loaded
  EXPECT_EQ(first.GetText(kU16, 23), nullptr);   // id 65535 absent
  EXPECT_EQ(first.GetText(kMissing, 23), nullptr);
}

TEST_F(DataTableRowTest, UnreadablePlacesGiveZero) {
  const DataTableRow first = table_.FindRow("first");
  // A missing column never reads at offset -1.
  EXPECT_EQ(first.GetElement(kMissing, 0, 2), nullptr);
  EXPECT_EQ(first.GetU32(kMissing), 0u);
  EXPECT_EQ(first.GetS16(kMissing), 0);
  EXPECT_EQ(first.GetString(kMissing), nullptr);
  EXPECT_EQ(first.GetWideString(kMissing), nullptr);
  EXPECT_FALSE(first.GetFlag(kMissing));
  EXPECT_FALSE(first.IsNonEmpty(kMissing));
  EXPECT_EQ(first.GetU16(kSlotCount), 0);
  EXPECT_EQ(first.GetU16(-1), 0);
  // Elements past the end of the row, or before its start.
  EXPECT_EQ(first.GetElement(kScores, 2, 4), first.row + table_.GetRowSize() - 4);
  EXPECT_EQ(first.GetU32(kScores, 3), 0u);
  EXPECT_EQ(first.GetF64(kScores, 1), 0.0);
  EXPECT_EQ(first.GetU32(kScores, -1), 0u);
  EXPECT_EQ(first.GetU8(kScores, 1 << 30), 0);
  // Pool indexes beyond their pools: a u16 column read as a string.
  EXPECT_EQ(first.GetString(kU16), nullptr);
  EXPECT_EQ(first.GetWideString(kU16), nullptr);

  const DataTableRow none = table_.FindRow("third");
  EXPECT_FALSE(none);
  EXPECT_EQ(none.GetU32(kU32), 0u);
  EXPECT_EQ(none.GetString(kLabel), nullptr);
  EXPECT_EQ(DataTableRow().GetF32(kF32), 0.0f);
  EXPECT_EQ(DataTableRow().GetIndex(), -1);
}

TEST_F(DataTableRowTest, IteratesRowsInFileOrder) {
  std::vector<std::string> labels;
  for (DataTableRow row = table_.FirstRow(); row; row.Next()) labels.push_back(row.GetString(kLabel));
  EXPECT_EQ(labels, (std::vector<std::string>{"first", "second"}));
  DataTableRow last = table_.FindRow("second");
  EXPECT_EQ(last.GetIndex(), 1);
  last.Next();
  EXPECT_FALSE(last);
  last.Next();  // stays at the end
  EXPECT_FALSE(last);

  table_.Unload();
  EXPECT_FALSE(table_.FirstRow());
  EXPECT_FALSE(DataTableRow::First(nullptr));
}

}  // namespace
