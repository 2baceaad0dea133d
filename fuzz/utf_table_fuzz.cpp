// Opens arbitrary bytes as an "@UTF" table with both readers and reads every
// cell: typed getters, nested tables, index tables and searches, and the view's
// setters (on a copy, which is writable).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/cri_error.h"
#include "formats/utf_table.h"

namespace {

void Quiet(CriErrorSeverity, const char*, void*) {}

volatile uint64_t g_sink;

void ReadTable(const uint8_t* data, size_t size, int depth) {
  UtfTable* table = UtfTable::Create(UtfDefaultAllocator(), 1, data, size);
  if (table == nullptr) return;
  if (table->GetTableSize() > size) std::abort();
  const uint32_t rows = table->GetRowCount() < 64 ? table->GetRowCount() : 64;
  uint64_t sum = 0;
  for (int32_t c = 0; c < table->GetColumnCount() && c < 64; ++c) {
    UtfValue value;
    table->GetColumnConstant(c, &value);
    if (const char* name = table->GetColumnName(c)) sum += std::strlen(name);
    for (uint32_t r = 0; r <= rows; ++r) {  // one row past the end as well
      table->GetValue(r, c, &value);
      sum += table->GetUint8(r, c) + table->GetUint16(r, c) + table->GetUint32(r, c) + table->GetUint64(r, c) +
             table->GetRaw32(r, c);
      if (const char* text = table->GetString(r, c)) sum += std::strlen(text);
      uint32_t length = 0;
      if (const uint8_t* block = table->GetData(r, c, &length)) {
        sum += length ? block[length - 1] : 0;
        if (depth < 3) ReadTable(block, length, depth + 1);
      }
    }
  }
  // Index tables cost a sort: only over small tables.
  if (table->GetRowCount() <= 4096) {
    for (int32_t c = 0; c < table->GetColumnCount() && c < UtfTable::kIndexSlots; ++c) {
      table->FindRowByString(c, "a");
      if (table->BuildIndex(c, c) == 1) {
        const UtfIndexSlot& slot = table->GetIndexSlot(c);
        for (uint32_t i = 0; i < table->GetRowCount(); ++i) {
          if (slot.rows[i] >= table->GetRowCount()) std::abort();
        }
        table->FindRowByString(c, "a");
        table->FindRowByString(c, "");
      }
      table->FindRowByUint32(c, 1);
    }
  }
  g_sink = sum;
  UtfTable::Destroy(table);
}

void ReadView(const uint8_t* data, size_t size) {
  std::vector<uint8_t> copy(data, data + size);
  uint16_t row_offsets[64];
  uint16_t constant_offsets[64];
  uint8_t types[64];
  IndexedUtfTable view;
  if (IndexedUtfTable::Init(&view, copy.data(), copy.size(), 64, row_offsets, constant_offsets, types) == nullptr) {
    return;
  }
  uint64_t sum = 0;
  const uint32_t rows = view.row_count < 64 ? view.row_count : 64;
  for (uint32_t c = 0; c <= view.column_count; ++c) {
    for (uint32_t r = 0; r <= rows; ++r) {
      sum += view.GetUint8(r, c) + view.GetUint16(r, c) + view.GetUint32(r, c) +
             static_cast<uint64_t>(view.GetIndex(r, c));
      if (const char* text = view.GetString(r, c)) sum += std::strlen(text);
      uint32_t length = 0;
      if (const uint8_t* block = view.GetData(r, c, &length)) sum += length ? block[length - 1] : 0;
      view.SetUint8(r, c, 1);
      view.SetUint16(r, c, 2);
      view.SetFloat32(r, c, 3.0f);
    }
  }
  g_sink = sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CriErrorSetCallback(Quiet, nullptr);
  // An exact-size copy, so that any read past the end is caught.
  std::vector<uint8_t> bytes(data, data + size);
  ReadTable(bytes.data(), bytes.size(), 0);
  ReadView(bytes.data(), bytes.size());
  return 0;
}
