#include "writers/utf_span_marks.h"

#include <cstring>
#include <set>

#include "formats/utf_table.h"
#include "kernel/byte_order.h"

namespace {

// Past this many data cells (rows of no width can claim billions) the rest
// stay bytes without their own comments.
constexpr int kMaxCells = 1 << 16;

struct TableWalk {
  const uint8_t* file;
  size_t size;
  std::vector<SpanMark>* marks;
  std::vector<UtfSpanCell>* cells;
  int budget = kMaxCells;
  std::set<uint64_t> walked;  // a table many cells share is walked (and named) once

  bool Table(uint64_t offset, size_t room, int depth, int maxDepth) {
    const uint8_t* bytes = file + offset;
    if (!UtfTable::Check(bytes, room)) return false;
    walked.insert(offset);
    UtfTable* table = UtfTable::Create(UtfDefaultAllocator(), 0, bytes, room);
    if (table == nullptr) return false;
    const std::string indent(size_t(depth) * 2, ' ');
    const char* name = table->GetTableName();
    const std::string title = name != nullptr ? std::string(name) : std::string();
    const uint8_t* base = bytes + 8;
    marks->push_back({offset, indent + "table \"" + title + "\": " + std::to_string(table->GetRowCount()) + " rows, " +
                                  std::to_string(table->GetColumnCount()) + " columns"});
    marks->push_back({offset + 8 + ReadBe16(base + 2), indent + "rows of \"" + title + "\""});
    marks->push_back({offset + 8 + ReadBe32(base + 4), indent + "strings of \"" + title + "\""});
    marks->push_back({offset + 8 + ReadBe32(base + 8), indent + "data of \"" + title + "\""});
    marks->push_back({offset + table->GetTableSize(), indent + "after \"" + title + "\""});
    for (int32_t c = 0; c < table->GetColumnCount(); ++c) {
      const UtfColumn* column = table->GetColumn(c);
      if (column == nullptr || column->type != kUtfVLData) continue;
      const char* columnName = table->GetColumnName(c);
      const auto cell = [&](int64_t row) {
        if (--budget < 0) return;
        uint32_t length = 0;
        const uint8_t* data = table->GetData(uint32_t(row < 0 ? 0 : row), c, &length);
        if (data == nullptr || length == 0) return;
        const uint64_t at = uint64_t(data - file);
        if (walked.count(at) != 0) return;
        if (depth < maxDepth && length >= 4 && std::memcmp(data, "@UTF", 4) == 0 &&
            Table(at, length, depth + 1, maxDepth)) {
          return;
        }
        cells->push_back({title, columnName != nullptr ? columnName : "", c, depth, row, at, length});
      };
      if (!column->per_row) {
        cell(-1);
        continue;
      }
      for (uint32_t row = 0; row < table->GetRowCount() && budget > 0; ++row) cell(row);
    }
    UtfTable::Destroy(table);
    return true;
  }
};

}  // namespace

bool UtfSpanMarks(const uint8_t* file, size_t size, uint64_t offset, std::vector<SpanMark>* marks,
                  std::vector<UtfSpanCell>* cells, int maxDepth) {
  if (offset >= size) return false;
  TableWalk walk{file, size, marks, cells, kMaxCells, {}};
  return walk.Table(offset, size - size_t(offset), 0, maxDepth);
}
