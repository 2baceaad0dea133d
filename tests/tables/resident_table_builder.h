#pragma once
// Writes ".dat" images for the resident table classes with our table writer:
// the columns of a class's list (in reverse list order, behind a column the
// class does not know, so that offsets must be resolved by name), every
// column a u32 unless a test gives it another type, the key column a LABEL.
// Cells not given take predictable values: the key of row r is "row<r>",
// element e of a number column of slot s in row r is Value(r, s, e), and a
// string column holds "<slot>-<row>".
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tables/table_class.h"
#include "writers/dat_writer.h"

namespace q7test {

class ResidentTableBuilder {
 public:
  static uint32_t Value(uint32_t row, int32_t slot, uint32_t element = 0) {
    return 100 * (row + 1) + static_cast<uint32_t>(slot) + 1000 * element;
  }
  static std::string Key(uint32_t row) { return "row" + std::to_string(row); }

  explicit ResidentTableBuilder(const TableClassInfo& info) {
    columns_.push_back({"余分な列", "u8", 1, -1});
    std::vector<Column> listed;
    for (const DataColumnBinding* b = info.columns; b->name != nullptr && b->name[0] != '\0'; ++b) {
      const bool key = info.label_column != nullptr && std::string(b->name) == info.label_column;
      listed.push_back({b->name, key ? "LABEL" : "u32", 1, b->slot});
    }
    columns_.insert(columns_.end(), listed.rbegin(), listed.rend());
  }

  ResidentTableBuilder& Type(const std::string& column, const std::string& type, uint32_t count = 1) {
    for (Column& c : columns_) {
      if (c.name == column) {
        c.type = type;
        c.count = count;
        return *this;
      }
    }
    ADD_FAILURE() << "no column " << column;
    return *this;
  }
  ResidentTableBuilder& Drop(const std::string& column) {
    for (size_t i = 0; i < columns_.size(); ++i) {
      if (columns_[i].name == column) {
        columns_.erase(columns_.begin() + static_cast<std::ptrdiff_t>(i));
        return *this;
      }
    }
    ADD_FAILURE() << "no column " << column;
    return *this;
  }
  // A column the class does not list.
  ResidentTableBuilder& Add(const std::string& column, const std::string& type, uint32_t count = 1) {
    columns_.push_back({column, type, count, -1});
    return *this;
  }
  // One row; `cells` gives columns by name (an array column: one cell per element).
  ResidentTableBuilder& Row(std::map<std::string, std::vector<std::string>> cells = {}) {
    rows_.push_back(std::move(cells));
    return *this;
  }
  ResidentTableBuilder& Rows(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) Row();
    return *this;
  }

  // The byte offset the writer gives the column (-1 when not written).
  int32_t OffsetOf(const std::string& column) const {
    int32_t offset = 0;
    for (const Column& c : columns_) {
      if (c.name == column) return offset;
      offset += static_cast<int32_t>(DatElementSize(c.type) * c.count);
    }
    return -1;
  }

  std::vector<uint8_t> Build() const {
    DatTableForm form;
    for (const Column& c : columns_) form.columns.push_back({c.name, c.type, c.count});
    for (uint32_t r = 0; r < rows_.size(); ++r) {
      std::vector<std::string> cells;
      for (const Column& c : columns_) {
        const auto given = rows_[r].find(c.name);
        for (uint32_t e = 0; e < c.count; ++e) {
          if (given != rows_[r].end()) {
            cells.push_back(e < given->second.size() ? given->second[e] : "0");
          } else if (c.type == "LABEL") {
            cells.push_back(Key(r));
          } else if (c.type == "ASCII" || c.type == "REFER" || c.type == "UTF16") {
            cells.push_back(std::to_string(c.slot) + "-" + std::to_string(r));
          } else if (c.type == "f32" || c.type == "f64") {
            cells.push_back(std::to_string(Value(r, c.slot, e)) + ".5");
          } else if (c.slot < 0 || DatElementSize(c.type) < 2) {
            cells.push_back("1");
          } else {
            cells.push_back(std::to_string(Value(r, c.slot, e) & (DatElementSize(c.type) == 2 ? 0xFFFFu : ~0u)));
          }
        }
      }
      form.rows.push_back(std::move(cells));
    }
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_TRUE(DatWrite(form, &image, &error)) << error;
    return image;
  }

 private:
  struct Column {
    std::string name;
    std::string type;
    uint32_t count;
    int32_t slot;  // -1: not the class's
  };
  std::vector<Column> columns_;
  std::vector<std::map<std::string, std::vector<std::string>>> rows_;
};

}  // namespace q7test
