#pragma once
// Comments for the layout of a file built of "@UTF" tables (writers/span_layout.h):
// each table's header, rows, string pool, data pool and end named, tables
// held in data cells walked the same way, and the data cells that are not
// tables handed back (column name, row, where they lie) so that a layout may
// take them from files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "writers/span_layout.h"

struct UtfSpanCell {
  std::string table;   // the table's name ("" when it has none)
  std::string column;  // "" when unnamed
  int32_t column_index = 0;
  int depth = 0;       // 0 for the outermost table's cells
  int64_t row = -1;    // -1 for a column's constant
  uint64_t offset = 0; // in the file
  uint32_t size = 0;
};

// Walks the table at `offset` of `file` when the reader takes it (nested
// tables at most `maxDepth` deep); false when it does not.
bool UtfSpanMarks(const uint8_t* file, size_t size, uint64_t offset, std::vector<SpanMark>* marks,
                  std::vector<UtfSpanCell>* cells, int maxDepth = 8);
