#include "formats/utf_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "formats/cri_error.h"
#include "writers/utf_writer.h"
#include "format_test_support.h"
#include "kernel/byte_order.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace utf_table_test {

namespace {

using Bytes = std::vector<uint8_t>;


// Counts live blocks and can refuse a tagged allocation.
struct CountingAllocator final : UtfAllocator {
  std::map<void*, std::string> live;
  std::string refuse_tag;

  uint8_t* Allocate(uint32_t size, const char* tag, int32_t alignment, int32_t) override {
    if (refuse_tag == tag) return nullptr;
    void* block =
        ::operator new (size, std::align_val_t{static_cast<size_t>(alignment < 16 ? 16 : alignment)}, std::nothrow);
    live[block] = tag;
    return static_cast<uint8_t*>(block);
  }
  void Release(uint8_t* block) override {
    live.erase(block);
    ::operator delete (block, std::align_val_t{16});
  }
};

Bytes BuildTable(const UtfWriter& writer) {
  Bytes bytes;
  EXPECT_TRUE(writer.Build(&bytes));
  return bytes;
}

// Owns a table over its bytes.
struct Table {
  Bytes bytes;
  UtfTable* table = nullptr;
  explicit Table(Bytes b) : bytes(std::move(b)) {
    table = UtfTable::Create(UtfDefaultAllocator(), 1, bytes.data(), bytes.size());
  }
  ~Table() { UtfTable::Destroy(table); }
  UtfTable* operator->() const { return table; }
};

struct View {
  uint16_t row_offsets[16];
  uint16_t constant_offsets[16];
  uint8_t types[16];
  IndexedUtfTable view;
  IndexedUtfTable* Init(Bytes* bytes, uint16_t max_columns = 16) {
    return IndexedUtfTable::Init(&view, bytes->data(), bytes->size(), max_columns, row_offsets, constant_offsets,
                                 types);
  }
};

TEST(UtfTableLoad, ExactSizeParsesAndOneByteShortIsRefused) {
  UtfWriter writer("Sizes");
  const int32_t c = writer.AddColumn("Value", kUtfUint32);
  writer.SetUint(writer.AddRow(), c, 7);
  Bytes bytes = BuildTable(writer);
  ASSERT_EQ(ReadBe32(bytes.data() + 4) + 8, bytes.size());

  CriMessageCapture messages;
  UtfTable* table = UtfTable::Create(UtfDefaultAllocator(), 1, bytes.data(), bytes.size());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetTableSize(), bytes.size());
  EXPECT_EQ(table->GetUint32(0, c), 7u);
  EXPECT_STREQ(table->GetTableName(), "Sizes");
  UtfTable::Destroy(table);
  EXPECT_TRUE(messages.texts().empty());

  EXPECT_EQ(UtfTable::Create(UtfDefaultAllocator(), 1, bytes.data(), bytes.size() - 1), nullptr);
  const std::string expected = "E06100311:UTF header size error. (" + std::to_string(bytes.size() - 8) + ")+(8)>(" +
                               std::to_string(bytes.size() - 1) + ")";
  ASSERT_EQ(messages.texts().size(), 1u);
  EXPECT_EQ(messages.texts()[0], expected);
}

TEST(UtfTableLoad, WrongMagicAndMissingAllocatorAreReported) {
  UtfWriter writer("Magic");
  Bytes bytes = BuildTable(writer);
  bytes[0] = 'X';
  CriMessageCapture messages;
  EXPECT_EQ(UtfTable::Create(UtfDefaultAllocator(), 1, bytes.data(), bytes.size()), nullptr);
  EXPECT_EQ(UtfTable::Create(nullptr, 1, bytes.data(), bytes.size()), nullptr);
  EXPECT_EQ(messages.texts(), (std::vector<std::string>{"E06100301:Invalid IFF header (mismatched four_cc).",
                                                        "E06100303:Invalid parameter."}));
}

TEST(UtfTableLoad, AllocationFailuresReleaseEverythingAndReportOnlyWhenAsked) {
  UtfWriter writer("Alloc");
  writer.AddColumn("A", kUtfUint8);
  writer.AddRow();
  Bytes bytes = BuildTable(writer);
  CountingAllocator allocator;
  UtfAllocator& record = allocator;
  CriMessageCapture messages;

  allocator.refuse_tag = "@UTF1";
  EXPECT_EQ(UtfTable::Create(&record, 1, bytes.data(), bytes.size()), nullptr);
  EXPECT_TRUE(messages.texts().empty());
  UtfTable::SetAllocFailureReport(true);
  EXPECT_EQ(UtfTable::Create(&record, 1, bytes.data(), bytes.size()), nullptr);
  allocator.refuse_tag = "@UTF2";
  EXPECT_EQ(UtfTable::Create(&record, 1, bytes.data(), bytes.size()), nullptr);
  UtfTable::SetAllocFailureReport(false);
  EXPECT_EQ(messages.texts(),
            (std::vector<std::string>{"E06100310:Failed to allocate memory.", "E06100312:Failed to allocate memory.",
                                      "E06100302:Failed to allocate memory."}));
  EXPECT_TRUE(allocator.live.empty());

  allocator.refuse_tag.clear();
  UtfTable* table = UtfTable::Create(&record, 1, bytes.data(), bytes.size());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->BuildIndex(0, 0), 1);
  EXPECT_EQ(allocator.live.size(), 3u);
  UtfTable::Destroy(table);
  EXPECT_TRUE(allocator.live.empty());
}

TEST(UtfTableLayout, ConstantColumnsTakeNoRowSpace) {
  UtfWriter writer("Layout");
  writer.AddColumnWithFlags("Name", 0x5A);  // named, per row, String
  const int32_t constant = writer.AddColumnWithFlags("Const", 0x30 | kUtfUint32);
  writer.SetConstant(constant, UtfCell::Uint(0xA1B2C3D4));
  const int32_t third = writer.AddColumn("Third", kUtfUint16);
  for (int r = 0; r < 3; ++r) {
    const uint32_t row = writer.AddRow();
    writer.SetText(row, 0, "row" + std::to_string(r));
    writer.SetUint(row, third, 100 + r);
  }
  Table t(BuildTable(writer));
  ASSERT_NE(t.table, nullptr);
  EXPECT_EQ(t->GetRowWidth(), 6);
  EXPECT_EQ(t->GetColumn(1)->row_offset, 4);
  EXPECT_EQ(t->GetColumn(2)->row_offset, 4);
  for (uint32_t r = 0; r < 3; ++r) {
    EXPECT_EQ(t->GetString(r, "Name"), "row" + std::to_string(r));
    EXPECT_EQ(t->GetUint32(r, "Const"), 0xA1B2C3D4u);
    EXPECT_EQ(t->GetUint16(r, "Third"), 100 + r);
  }
  UtfValue value;
  ASSERT_EQ(t->GetColumnConstant(1, &value), 1);
  EXPECT_EQ(value.type, kUtfUint32);
  EXPECT_EQ(value.u32, 0xA1B2C3D4u);
  EXPECT_EQ(t->GetColumnConstant(0, &value), 0);

  View v;
  ASSERT_NE(v.Init(&t.bytes), nullptr);
  EXPECT_EQ(v.row_offsets[0], 0);
  EXPECT_EQ(v.row_offsets[1], IndexedUtfTable::kNotInRow);
  EXPECT_NE(v.constant_offsets[1], 0);
  EXPECT_EQ(v.row_offsets[2], 4);
  EXPECT_EQ(v.view.GetUint32(2, 1), 0xA1B2C3D4u);
  EXPECT_EQ(v.view.GetUint16(2, 2), 102);
  EXPECT_STREQ(v.view.GetString(1, 0), "row1");
}

TEST(UtfTableLayout, RowsPastTheCountAndAbsentColumnsReadAsZeroOrTheConstant) {
  UtfWriter writer("Past");
  const int32_t per_row = writer.AddColumn("PerRow", kUtfUint32);
  const int32_t constant = writer.AddColumn("Const", kUtfString, UtfStorage::kConstant);
  const int32_t absent = writer.AddColumn("Absent", kUtfUint32, UtfStorage::kAbsent);
  writer.SetConstant(constant, UtfCell::Text("shared"));
  writer.SetUint(writer.AddRow(), per_row, 5);
  Table t(BuildTable(writer));
  ASSERT_NE(t.table, nullptr);
  EXPECT_EQ(t->GetUint32(1, per_row), 0u);
  EXPECT_STREQ(t->GetString(9, constant), "shared");
  EXPECT_EQ(t->GetUint32(0, absent), 0u);
  UtfValue value;
  EXPECT_EQ(t->GetValue(0, absent, &value), 1);
  EXPECT_EQ(value.type, kUtfNoValue);
  EXPECT_EQ(value.string, nullptr);
  EXPECT_EQ(t->GetValue(0, 99, &value), 1);
  EXPECT_EQ(value.type, kUtfNoValue);
}

TEST(UtfTableStrings, OffsetZeroIsNullForTheTableButTheFirstStringForTheView) {
  UtfWriter writer("Strings");
  writer.SetPoolFirstString("<first>");
  const int32_t c = writer.AddColumn("Text", kUtfString);
  writer.Set(writer.AddRow(), c, UtfCell::NullText());
  writer.SetText(writer.AddRow(), c, "second");
  Table t(BuildTable(writer));
  ASSERT_NE(t.table, nullptr);
  EXPECT_EQ(t->GetString(0, c), nullptr);
  EXPECT_STREQ(t->GetString(1, c), "second");

  View v;
  ASSERT_NE(v.Init(&t.bytes), nullptr);
  EXPECT_STREQ(v.view.GetString(0, 0), "<first>");
  EXPECT_STREQ(v.view.GetString(1, 0), "second");
}

TEST(UtfTableColumns, NamesFindTheFirstColumnAndUnknownNamesGiveZero) {
  UtfWriter writer("Names");
  const int32_t first = writer.AddColumn("Dup", kUtfUint8);
  const int32_t second = writer.AddColumn("Dup", kUtfUint8);
  writer.AddColumn(nullptr, kUtfUint8);
  writer.AddColumnWithFlags(nullptr, kUtfFlagName | kUtfFlagPerRow | kUtfUint8);  // name offset 0
  const uint32_t row = writer.AddRow();
  writer.SetUint(row, first, 1);
  writer.SetUint(row, second, 2);
  CriMessageCapture messages;
  Table t(BuildTable(writer));
  ASSERT_NE(t.table, nullptr);
  EXPECT_EQ(t->GetColumnIndex("Dup"), first);
  EXPECT_EQ(t->GetUint8(0, "Dup"), 1);
  EXPECT_EQ(t->GetColumnName(2), nullptr);
  EXPECT_EQ(t->GetColumnName(3), nullptr);
  EXPECT_EQ(t->GetColumnIndex("Missing"), -1);
  EXPECT_EQ(t->GetColumnIndex(""), -1);
  EXPECT_EQ(t->GetUint32(0, "Missing"), 0u);
  EXPECT_EQ(t->GetUint64(0, "Missing"), 0u);
  EXPECT_EQ(t->GetString(0, "Missing"), nullptr);
  EXPECT_TRUE(messages.texts().empty());
}

// One cell of every type, and what each getter makes of it.
struct TypeCase {
  UtfType type;
  UtfCell cell;
  uint8_t u8;
  uint16_t u16;
  uint32_t u32;
};

TEST(UtfTableValues, GettersConvertByType) {
  const std::vector<TypeCase> cases = {
      {kUtfUint8, UtfCell::Uint(0xFE), 0xFE, 0xFE, 0xFE},
      {kUtfSint8, UtfCell::Sint(-1), 0xFF, 0xFF, 255},  // zero-extended, never sign-extended
      {kUtfUint16, UtfCell::Uint(0xABCD), 0xCD, 0xABCD, 0xABCD},
      {kUtfSint16, UtfCell::Sint(-2), 0xFE, 0xFFFE, 0xFFFE},
      {kUtfUint32, UtfCell::Uint(0x12345678), 0x78, 0x5678, 0x12345678},
      {kUtfSint32, UtfCell::Sint(-3), 0xFD, 0xFFFD, 0xFFFFFFFD},
      {kUtfUint64, UtfCell::Uint(0x0102030405060708), 0, 0, 0},
      {kUtfSint64, UtfCell::Sint(-4), 0, 0, 0},
      {kUtfFloat32, UtfCell::Float32(1.5f), 0, 0, 0},
      {kUtfFloat64, UtfCell::Float64(-2.25), 0, 0, 0},
      {kUtfString, UtfCell::Text("text"), 0, 0, 0},
      {kUtfGuid, UtfCell::Guid(0x0011223344556677, 0x8899AABBCCDDEEFF), 0, 0, 0},
  };
  UtfWriter writer("Types");
  for (const TypeCase& c : cases) writer.AddColumn(UtfTable::TypeName(c.type), c.type);
  const uint32_t row = writer.AddRow();
  for (size_t i = 0; i < cases.size(); ++i) writer.Set(row, static_cast<int32_t>(i), cases[i].cell);
  Table t(BuildTable(writer));
  ASSERT_NE(t.table, nullptr);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(UtfTable::TypeName(cases[i].type));
    const int32_t c = static_cast<int32_t>(i);
    EXPECT_EQ(t->GetColumnType(c), cases[i].type);
    EXPECT_EQ(t->GetUint8(0, c), cases[i].u8);
    EXPECT_EQ(t->GetUint16(0, c), cases[i].u16);
    EXPECT_EQ(t->GetUint32(0, c), cases[i].u32);
  }
  // The raw getters read the row whatever the type.
  EXPECT_EQ(t->GetUint64(0, 6), 0x0102030405060708u);
  EXPECT_EQ(t->GetUint64(0, 7), static_cast<uint64_t>(-4));
  EXPECT_EQ(t->GetRaw32(0, 8), 0x3FC00000u);
  EXPECT_EQ(t->GetRaw32(0, 4), 0x12345678u);
  EXPECT_EQ(t->GetUint64(0, 4) >> 32, 0x12345678u);  // and the next column's bytes
  EXPECT_STREQ(t->GetString(0, 10), "text");

  UtfValue value;
  t->GetValue(0, 8, &value);
  EXPECT_EQ(value.f32, 1.5f);
  t->GetValue(0, 9, &value);
  EXPECT_EQ(value.f64, -2.25);
  t->GetValue(0, 1, &value);
  EXPECT_EQ(value.s8, -1);
  t->GetValue(0, 11, &value);
  EXPECT_EQ(value.guid.high, 0x0011223344556677u);
  EXPECT_EQ(value.guid.low, 0x8899AABBCCDDEEFFu);

  View v;
  ASSERT_NE(v.Init(&t.bytes), nullptr);
  EXPECT_EQ(v.view.GetFloat32(0, 8), 1.5f);
  EXPECT_EQ(v.view.GetUint8(0, 1), 0xFF);
  EXPECT_EQ(v.view.GetUint16(0, 2), 0xABCD);
}

TEST(UtfTableValues, TypeTableAndDescriptorWidths) {
  EXPECT_STREQ(UtfTable::TypeName(kUtfVLData), "VLData");
  EXPECT_EQ(UtfTable::TypeWidth(kUtfGuid), 16);
  for (int32_t code : {13, 14, 15, 200}) {
    EXPECT_STREQ(UtfTable::TypeName(code), "<NOT DEFINED>");
    EXPECT_EQ(UtfTable::TypeWidth(code), 0);
  }
  EXPECT_EQ(UtfTable::DescriptorWidth(kUtfUint32), 1);
  EXPECT_EQ(UtfTable::DescriptorWidth(kUtfFlagName | kUtfFlagPerRow | kUtfUint32), 5);
  EXPECT_EQ(UtfTable::DescriptorWidth(kUtfFlagName | kUtfFlagConstant | kUtfVLData), 13);
  EXPECT_EQ(UtfTable::DescriptorWidth(kUtfFlagConstant | 14), 1);
}

TEST(UtfTableValues, ValuesEqualByType) {
  static const char kA[] = "same";
  static const char kB[] = "same";
  UtfValue a{};
  UtfValue b{};
  a.type = b.type = kUtfString;
  a.string = kA;
  b.string = kB;
  EXPECT_TRUE(UtfTable::ValuesEqual(a, b));
  b.string = nullptr;
  EXPECT_FALSE(UtfTable::ValuesEqual(a, b));
  a.string = nullptr;
  EXPECT_TRUE(UtfTable::ValuesEqual(a, b));
  a.type = kUtfUint32;
  EXPECT_FALSE(UtfTable::ValuesEqual(a, b));  // different types
  b.type = kUtfVLData;
  a.type = kUtfVLData;
  a.data = {reinterpret_cast<const uint8_t*>(kA), 4};
  b.data = {reinterpret_cast<const uint8_t*>(kB), 4};
  EXPECT_FALSE(UtfTable::ValuesEqual(a, b));  // same bytes, other block
  a.type = b.type = 14;
  EXPECT_TRUE(UtfTable::ValuesEqual(a, b));
}

TEST(UtfTableValues, PrintValueFormats) {
  struct Case {
    UtfValue value;
    const char* text;
  };
  UtfValue s8{};
  s8.type = kUtfSint8;
  s8.s8 = -5;
  UtfValue guid{};
  guid.type = kUtfGuid;
  guid.guid = {0x0011223344556677, 0x8899AABBCCDDEEFF};
  UtfValue undefined{};
  undefined.type = 13;
  for (const Case& c :
       {Case{s8, "-5"}, Case{guid, "00112233-4455-6677-8899-aabbccddeeff"}, Case{undefined, "<NOT DEFINED>"}}) {
    testing::internal::CaptureStdout();
    UtfTable::PrintValue(c.value);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text);
  }
}

TEST(UtfTableNested, VLDataHoldsAWholeTable) {
  UtfWriter inner("Inner");
  const int32_t ic = inner.AddColumn("Word", kUtfString);
  inner.SetText(inner.AddRow(), ic, "deep");
  UtfWriter outer("Outer");
  const int32_t oc = outer.AddColumn("Child", kUtfVLData);
  const int32_t empty = outer.AddColumn("Empty", kUtfVLData);
  const uint32_t row = outer.AddRow();
  outer.SetData(row, oc, BuildTable(inner));
  outer.SetData(row, empty, {});
  Table t(BuildTable(outer));
  ASSERT_NE(t.table, nullptr);
  uint32_t size = 0;
  const uint8_t* data = t->GetData(0, "Child", &size);
  ASSERT_NE(data, nullptr);
  UtfTable* child = UtfTable::Create(UtfDefaultAllocator(), 1, data, size);
  ASSERT_NE(child, nullptr);
  EXPECT_STREQ(child->GetTableName(), "Inner");
  EXPECT_STREQ(child->GetString(0, "Word"), "deep");
  UtfTable::Destroy(child);
  t->GetData(0, "Empty", &size);
  EXPECT_EQ(size, 0u);

  View v;
  ASSERT_NE(v.Init(&t.bytes), nullptr);
  uint32_t view_size = 0;
  EXPECT_EQ(v.view.GetData(0, 0, &view_size), data);
  EXPECT_EQ(view_size, ReadBe32(data + 4) + 8);
}

TEST(UtfTableIndex, IntegersDescendStringsAscendNullsLast) {
  UtfWriter writer("Index");
  const int32_t number = writer.AddColumn("Number", kUtfUint32);
  const int32_t text = writer.AddColumn("Text", kUtfString);
  const int32_t signed_column = writer.AddColumn("Signed", kUtfSint16);
  const uint32_t numbers[] = {5, 900, 0, 77};
  const char* texts[] = {"pear", nullptr, "apple", "fig"};
  const int16_t signs[] = {-3, 4, 0, -100};
  for (int r = 0; r < 4; ++r) {
    writer.AddRow();
    writer.SetUint(r, number, numbers[r]);
    writer.Set(r, text, texts[r] != nullptr ? UtfCell::Text(texts[r]) : UtfCell::NullText());
    writer.SetSint(r, signed_column, signs[r]);
  }
  Bytes bytes = BuildTable(writer);
  CountingAllocator allocator;
  UtfAllocator& record = allocator;
  UtfTable* t = UtfTable::Create(&record, 1, bytes.data(), bytes.size());
  ASSERT_NE(t, nullptr);

  // Without an index the scan gives the row count for a miss.
  EXPECT_EQ(t->FindRowByString(text, "fig"), 3);
  EXPECT_EQ(t->FindRowByString(text, "kiwi"), 4);
  EXPECT_EQ(t->FindRowByString(number, "fig"), -1);  // not a String column

  ASSERT_EQ(t->BuildIndex(0, number), 1);
  ASSERT_EQ(t->BuildIndex(1, text), 1);
  ASSERT_EQ(t->BuildIndex(2, signed_column), 1);
  auto sorted = [&](int32_t slot) {
    const UtfIndexSlot& index = t->GetIndexSlot(slot);
    return std::vector<uint32_t>(index.rows, index.rows + t->GetRowCount());
  };
  EXPECT_EQ(sorted(0), (std::vector<uint32_t>{1, 3, 0, 2}));  // 900, 77, 5, 0
  EXPECT_EQ(sorted(1), (std::vector<uint32_t>{2, 3, 0, 1}));  // apple, fig, pear, (null)
  EXPECT_EQ(sorted(2), (std::vector<uint32_t>{1, 2, 0, 3}));  // 4, 0, -3, -100
  EXPECT_EQ(t->FindRowByString(text, "apple"), 2);
  EXPECT_EQ(t->FindRowByString(text, "fig"), 3);
  EXPECT_EQ(t->FindRowByString(text, "pear"), 0);
  EXPECT_EQ(t->FindRowByString(text, "kiwi"), -1);
  EXPECT_EQ(t->FindRowByUint32(number, 77), 3);
  EXPECT_EQ(t->FindRowByUint32(number, 78), -1);

  CriMessageCapture messages;
  EXPECT_EQ(t->BuildIndex(4, number), 0);
  EXPECT_EQ(t->BuildIndex(0, text), 0);
  EXPECT_EQ(t->ReleaseIndex(4), 0);
  EXPECT_EQ(t->ReleaseIndex(3), 0);
  EXPECT_EQ(messages.texts(), (std::vector<std::string>{"E08012801:Invalid table no", "E08012802:Not Empty Index Table",
                                                        "E08012804:Invalid table no", "E08012805:Internal Error"}));
  EXPECT_EQ(t->ReleaseIndex(0), 1);
  EXPECT_EQ(t->BuildIndex(0, number), 1);
  UtfTable::Destroy(t);
  EXPECT_TRUE(allocator.live.empty());
}

TEST(IndexedUtfTable, ColumnLimitIndexesAndSetters) {
  UtfWriter writer("View");
  const int32_t small = writer.AddColumn("Small", kUtfUint16);
  const int32_t large = writer.AddColumn("Large", kUtfUint32);
  const int32_t byte = writer.AddColumn("Byte", kUtfUint8);
  const int32_t real = writer.AddColumn("Real", kUtfFloat32);
  const int32_t text = writer.AddColumn("Text", kUtfString);
  for (int r = 0; r < 2; ++r) writer.AddRow();
  writer.SetUint(0, small, 0xFFFF);
  writer.SetUint(0, large, 0xFFFF);
  writer.SetUint(1, small, 12);
  writer.SetUint(1, large, 0xFFFFFFFF);
  Bytes bytes = BuildTable(writer);

  CriMessageCapture messages;
  View v;
  EXPECT_EQ(v.Init(&bytes, 4), nullptr);
  EXPECT_EQ(messages.texts(),
            std::vector<std::string>{"E2010090700B:The number of Field exceeds the number of MAX Field."});
  ASSERT_NE(v.Init(&bytes, 5), nullptr);
  IndexedUtfTable& view = v.view;
  EXPECT_EQ(view.GetIndex(0, small), -1);
  EXPECT_EQ(view.GetIndex(0, large), 65535);
  EXPECT_EQ(view.GetIndex(1, small), 12);
  EXPECT_EQ(view.GetIndex(1, large), -1);
  EXPECT_EQ(view.GetIndex(0, byte), -1);
  EXPECT_EQ(view.GetIndex(0, 9), -1);

  view.SetUint8(1, byte, 0xAB);
  view.SetUint16(1, small, 0x1234);
  view.SetFloat32(0, real, -0.5f);
  view.SetUint8(2, byte, 1);  // past the rows: ignored
  EXPECT_EQ(view.GetUint8(1, byte), 0xAB);
  EXPECT_EQ(view.GetFloat32(0, real), -0.5f);
  EXPECT_EQ(view.GetUint16(5, small), 0);  // rows past the count read as zero
  EXPECT_EQ(view.GetString(0, text), view.GetString(1, text));

  Table t(bytes);
  ASSERT_NE(t.table, nullptr);
  EXPECT_EQ(t->GetUint16(1, small), 0x1234);  // written big-endian into the table
  EXPECT_EQ(t->GetUint8(1, byte), 0xAB);
}

TEST(UtfTableLayout, ConstantPerRowColumnReadsRowInTableConstantInView) {
  UtfWriter writer("Both");
  const int32_t row_column = writer.AddColumn("Row", kUtfUint16);
  const int32_t both = writer.AddColumnWithFlags("Both", kUtfFlagName | kUtfFlagConstant | kUtfFlagPerRow | kUtfUint16);
  writer.SetConstant(both, UtfCell::Uint(0x7777));
  writer.SetUint(writer.AddRow(), row_column, 0x1111);
  writer.SetUint(writer.AddRow(), row_column, 0x2222);
  Table t(BuildTable(writer));
  ASSERT_NE(t.table, nullptr);
  // Row offset 2 of a 2-byte row: the table reads the next row's bytes.
  EXPECT_EQ(t->GetRowWidth(), 2);
  EXPECT_EQ(t->GetUint16(0, both), 0x2222);
  View v;
  ASSERT_NE(v.Init(&t.bytes), nullptr);
  EXPECT_EQ(v.view.GetUint16(0, both), 0x7777);
}

// Damaged tables: every offset and count is checked against the table's bytes.
struct Damage {
  const char* what;
  size_t at;  // byte of the table to overwrite (big-endian value of `width` bytes)
  int width;
  uint32_t value;
  bool view_reads_it;  // the view never reads column names
};

TEST(UtfTableDamage, OffsetsAndCountsOutsideTheTableAreRefused) {
  UtfWriter writer("Damage");
  const int32_t text = writer.AddColumn("Text", kUtfString);
  const int32_t data = writer.AddColumn("Data", kUtfVLData);
  for (int r = 0; r < 3; ++r) {
    writer.AddRow();
    writer.SetText(r, text, "value");
    writer.SetData(r, data, {1, 2, 3});
  }
  const Bytes good = BuildTable(writer);
  const std::vector<Damage> cases = {
      {"column count", 24, 2, 0x4000, true},
      {"row count", 28, 4, 0x10000000, true},
      {"row width", 26, 2, 0x1000, true},
      {"rows offset", 10, 2, 0xFFF0, true},
      {"string pool offset", 12, 4, 0xFFFFFF00, true},
      {"data pool offset", 16, 4, 0x7FFFFFFF, true},
      {"column name offset", 33, 4, 0x00FFFFFF, false},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    Bytes bytes = good;
    for (int i = 0; i < d.width; ++i) bytes[d.at + i] = static_cast<uint8_t>(d.value >> (8 * (d.width - 1 - i)));
    CriMessageCapture messages;
    EXPECT_FALSE(UtfTable::Check(bytes.data(), bytes.size()));
    EXPECT_EQ(UtfTable::Create(UtfDefaultAllocator(), 1, bytes.data(), bytes.size()), nullptr);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"E06100313:UTF table is broken. (offset or count out of range)"});
    View v;
    EXPECT_EQ(v.Init(&bytes) == nullptr, d.view_reads_it);
  }
  // Shorter than the fixed header.
  CriMessageCapture messages;
  Bytes tiny = {'@', 'U', 'T', 'F', 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(UtfTable::Create(UtfDefaultAllocator(), 1, tiny.data(), tiny.size()), nullptr);
  View v;
  EXPECT_EQ(v.Init(&tiny), nullptr);
  EXPECT_EQ(UtfTable::Create(UtfDefaultAllocator(), 1, good.data(), 3), nullptr);
}

// Rows that take no bytes (only constant columns, or a row width of 0) can be
// claimed in any number; the view reads at most 0xFFFF of them.
TEST(UtfTableDamage, RowsWithoutBytesAreCappedForTheView) {
  UtfWriter constants("Constants");
  const int32_t column = constants.AddColumn(nullptr, kUtfUint16, UtfStorage::kConstant);
  constants.SetConstant(column, UtfCell::Uint(7));
  for (int r = 0; r < 3; ++r) constants.AddRow();
  UtfWriter zero_width("ZeroWidth");
  zero_width.AddColumn(nullptr, kUtfUint16);
  zero_width.AddRow();
  for (UtfWriter* writer : {&constants, &zero_width}) {
    SCOPED_TRACE(writer == &constants ? "constant columns" : "row width 0");
    Bytes bytes = BuildTable(*writer);
    if (writer == &zero_width) bytes[26] = bytes[27] = 0;  // the row width
    View v;
    ASSERT_NE(v.Init(&bytes), nullptr);
    EXPECT_EQ(v.view.row_count, writer == &constants ? 3u : 1u);  // honest counts stay
    for (uint32_t count : {0x10000u, 0x7FFFFFFFu}) {
      for (int i = 0; i < 4; ++i) bytes[28 + i] = static_cast<uint8_t>(count >> (8 * (3 - i)));
      ASSERT_NE(v.Init(&bytes), nullptr);
      EXPECT_EQ(v.view.row_count, kIndexedUtfMaxRows);
    }
  }
}

TEST(UtfTableDamage, CellsPointingOutsideThePoolsReadAsNothing) {
  UtfWriter writer("Cells");
  const int32_t text = writer.AddColumn("Text", kUtfString);
  const int32_t data = writer.AddColumn("Data", kUtfVLData);
  writer.AddRow();
  writer.SetText(0, text, "ok");
  writer.SetData(0, data, {9, 9});
  Bytes bytes = BuildTable(writer);
  const uint16_t rows_offset = ReadBe16(bytes.data() + 10);
  uint8_t* row = bytes.data() + 8 + rows_offset;
  const uint8_t far[4] = {0x7F, 0xFF, 0xFF, 0xFF};
  std::memcpy(row, far, 4);      // string offset past the pool
  std::memcpy(row + 8, far, 4);  // data size past the pool
  Table t(bytes);
  ASSERT_NE(t.table, nullptr);
  EXPECT_EQ(t->GetString(0, text), nullptr);
  uint32_t size = 1;
  EXPECT_EQ(t->GetData(0, data, &size), nullptr);
  EXPECT_EQ(size, 0u);
  View v;
  ASSERT_NE(v.Init(&t.bytes), nullptr);
  EXPECT_EQ(v.view.GetString(0, 0), nullptr);
  EXPECT_EQ(v.view.GetData(0, 1, &size), nullptr);
}

}  // namespace

}  // namespace utf_table_test
