// Feeds arbitrary bytes to the data-table parser: a table either refuses the
// image or every row, column, pool string and label index it hands out lies
// inside the image, every label index is ordered and finds each row's label,
// and the typed row reads never leave their row. The index-free reader
// attaches to whatever the table accepts. An accepted table goes through the
// text form and the writer and comes back with the same cells, and its dump
// (plain or laid out) builds back to the same bytes. The bytes are also read
// as a text form; whatever builds must parse and dump back to itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tables/data_table.h"
#include "kernel/byte_order.h"
#include "writers/dat_layout.h"
#include "writers/data_table_form.h"
#include "tables/data_table_reader.h"
#include "tables/data_table_row.h"
#include "writers/dat_writer.h"
#include "kernel/string_hash.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

struct Bounds {
  const uint8_t* begin;
  const uint8_t* end;
  void Inside(const void* p, size_t n) const {
    const auto* at = static_cast<const uint8_t*>(p);
    Check(at >= begin && at + n <= end);
  }
  size_t Text(const char* text) const {
    size_t n = 0;
    while (Inside(text + n, 1), text[n] != '\0') ++n;
    return n;
  }
  size_t Wide(const char16_t* text) const {
    size_t n = 0;
    while (Inside(text + n, 2), text[n] != 0) ++n;
    return n;
  }
};

// Every column bound to the slot of its position.
class AnyTable : public DataTable {
 public:
  int32_t SlotOffset(int32_t slot) const override {
    const DataColumn* column = GetColumn(static_cast<uint32_t>(slot));
    return column == nullptr ? -1 : column->offset;
  }
};

const char* LabelAt(const DataTable& table, const uint8_t* row, uint32_t offset) {
  return table.GetString(ReadLe16(row + offset));
}

void CheckTable(const AnyTable& table, const Bounds& image) {
  const uint32_t rows = table.GetRowCount();
  const uint32_t rowSize = table.GetRowSize();
  if (rows > 0) image.Inside(table.GetRowBase(), uint64_t{rows} * rowSize);
  for (uint32_t c = 0; c < table.GetColumnCount(); ++c) {
    const DataColumn* column = table.GetColumn(c);
    image.Text(column->name);
    image.Text(column->type_name);
    const uint64_t end = uint64_t(column->offset) +
                         uint64_t(column->count) * DataColumnElementSize(DataColumnTypeFromName(column->type_name));
    Check(end <= rowSize);
  }
  for (uint32_t s = 0; s < table.GetStringCount(); ++s) {
    const DataString* record = table.GetStringRecord(s);
    Check(record->hash == KtStringHash(record->text, image.Text(record->text)));
  }
  for (uint32_t s = 0; s < table.GetWideStringCount(); ++s) image.Wide(table.GetWideString(s));

  // Label indexes: ordered, and each row's label leads to a row with that label.
  for (uint32_t c = 0; c < table.GetColumnCount(); ++c) {
    const DataColumn* column = table.GetColumn(c);
    if (DataColumnTypeFromName(column->type_name) != kDataTypeLabel) continue;
    for (int32_t m = 0; m < column->count; ++m) {
      const LabelIndex* index = table.GetLabelIndex(column->name, m);
      Check(index != nullptr);
      for (uint32_t i = 0; i < rows; ++i) {
        Check(index->rows[i] < rows);
        const char* label = LabelAt(table, table.GetRow(index->rows[i]), index->offset);
        Check(label != nullptr);
        if (i > 0) {
          const char* previous = LabelAt(table, table.GetRow(index->rows[i - 1]), index->offset);
          const uint32_t a = KtStringHash(previous), b = KtStringHash(label);
          Check(a < b || (a == b && std::strcmp(previous, label) <= 0));
        }
        if (i < 512) {
          const uint8_t* found = table.FindRowByLabel(label, index);
          Check(found != nullptr && std::strcmp(LabelAt(table, found, index->offset), label) == 0);
        }
      }
    }
  }

  // Typed reads of every element of every row stay in the row.
  uint32_t visited = 0;
  for (DataTableRow row = table.FirstRow(); row && visited < 512; row.Next(), ++visited) {
    Check(row.GetIndex() == int32_t(visited));
    for (uint32_t c = 0; c < table.GetColumnCount(); ++c) {
      const int32_t count = table.GetColumn(c)->count;
      for (int32_t e = 0; e <= count && e < 8; ++e) {
        for (uint32_t size : {1u, 2u, 4u, 8u}) {
          const uint8_t* p = row.GetElement(int32_t(c), e, size);
          if (p != nullptr) Check(p >= row.row && p + size <= row.row + rowSize);
        }
        row.GetF64(int32_t(c), e);
        if (const char* text = row.GetString(int32_t(c), e)) image.Text(text);
        if (const char16_t* text = row.GetWideString(int32_t(c), e)) image.Wide(text);
      }
    }
  }
}

void FuzzImage(const uint8_t* data, size_t size) {
  // A copy of exactly `size` bytes, so that ASan sees any read past the end.
  std::vector<uint8_t> bytes(data, data + size);
  const Bounds image{bytes.data(), bytes.data() + bytes.size()};
  AnyTable table;
  const bool parsed = table.Parse(bytes.empty() ? nullptr : bytes.data(), bytes.size());
  DataTableReader reader;
  const bool attached = reader.Attach(bytes.empty() ? nullptr : bytes.data(), bytes.size());
  if (attached) {
    for (uint32_t r = 0; r < reader.GetRowCount() && r < 8; ++r) {
      Check(reader.SelectRow(r));
      for (const char* name : {"", "k", "ラベル"}) {
        reader.GetF64(name, 0);
        if (const char* text = reader.GetString(name, 0)) image.Text(text);
        if (const char16_t* text = reader.GetWideString(name, 0)) image.Wide(text);
      }
    }
  }
  if (!parsed) {
    Check(!table.IsLoaded() && !table.FirstRow() && table.GetRowCount() == 0);
    return;
  }
  Check(attached);
  CheckTable(table, image);

  std::string text;
  std::vector<uint8_t> rebuilt;
  std::string reason;
  Check(DatDumpImage(bytes.data(), bytes.size(), &text, &reason));
  Check(DatBuildFromText(text, &rebuilt, &reason) && rebuilt == bytes);

  DatTableForm form;
  std::string error;
  if (!DataTableToForm(table, &form, &error)) return;
  std::vector<uint8_t> again;
  if (!DatWrite(form, &again, &error)) {
    // Only text the writer cannot express: zero-byte names are impossible, so
    // this is a pool beyond 65535 strings, which an image cannot hold.
    std::abort();
  }
  AnyTable copy;
  Check(copy.Parse(again.data(), again.size()));
  DatTableForm form_again;
  Check(DataTableToForm(copy, &form_again, &error));
  Check(form_again.rows == form.rows && form_again.row_size == form.row_size);
  Check(DatFormatText(form_again) == DatFormatText(form));
}

void FuzzText(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image;
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!DatBuildFromText(text, &image, &error)) return;
  DataTable table;
  Check(table.Parse(image.data(), image.size()));
  std::string dump;
  std::vector<uint8_t> again;
  Check(DatDumpImage(image.data(), image.size(), &dump, &error));
  Check(DatBuildFromText(dump, &again, &error) && again == image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzImage(data, size);
  FuzzText(data, size);
  return 0;
}
