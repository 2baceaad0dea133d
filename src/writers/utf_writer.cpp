#include "writers/utf_writer.h"

#include <cstring>
#include <map>

namespace {

void PutBe(std::vector<uint8_t>* out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

class Pools {
 public:
  explicit Pools(const std::string& first) { String(first); }

  uint32_t String(const std::string& text) {
    auto found = offsets_.find(text);
    if (found != offsets_.end()) return found->second;
    const uint32_t offset = static_cast<uint32_t>(strings_.size());
    strings_.insert(strings_.end(), text.begin(), text.end());
    strings_.push_back(0);
    offsets_.emplace(text, offset);
    return offset;
  }

  uint32_t Data(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return 0;
    // Eight-byte steps, so a nested table starts aligned in its parent.
    while (data_.size() % 8 != 0) data_.push_back(0);
    const uint32_t offset = static_cast<uint32_t>(data_.size());
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return offset;
  }

  const std::vector<uint8_t>& strings() const { return strings_; }
  const std::vector<uint8_t>& data() const { return data_; }

 private:
  std::vector<uint8_t> strings_;
  std::vector<uint8_t> data_;
  std::map<std::string, uint32_t> offsets_;
};

// Encodes `cell` as a value of `type`; string and data offsets come from the pools.
void Encode(std::vector<uint8_t>* out, int32_t type, const UtfCell& cell, Pools* pools) {
  const int32_t width = UtfTable::TypeWidth(type);
  switch (type) {
    case kUtfString:
      PutBe(out, cell.has_text ? pools->String(cell.text) : 0, 4);
      break;
    case kUtfVLData:
      PutBe(out, pools->Data(cell.data), 4);
      PutBe(out, cell.data.size(), 4);
      break;
    case kUtfGuid:
      PutBe(out, cell.guid.high, 8);
      PutBe(out, cell.guid.low, 8);
      break;
    default:
      PutBe(out, cell.bits, width);
      break;
  }
}

}  // namespace

UtfCell UtfCell::Uint(uint64_t value) {
  UtfCell cell;
  cell.bits = value;
  return cell;
}

UtfCell UtfCell::Sint(int64_t value) { return Uint(static_cast<uint64_t>(value)); }

UtfCell UtfCell::Float32(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return Uint(bits);
}

UtfCell UtfCell::Float64(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  return Uint(bits);
}

UtfCell UtfCell::Text(const std::string& value) {
  UtfCell cell;
  cell.has_text = true;
  cell.text = value;
  return cell;
}

UtfCell UtfCell::NullText() { return UtfCell{}; }

UtfCell UtfCell::Data(std::vector<uint8_t> value) {
  UtfCell cell;
  cell.data = std::move(value);
  return cell;
}

UtfCell UtfCell::Guid(uint64_t high, uint64_t low) {
  UtfCell cell;
  cell.guid = {high, low};
  return cell;
}

UtfWriter::UtfWriter(std::string table_name) : table_name_(std::move(table_name)) {}

int32_t UtfWriter::AddColumn(const char* name, UtfType type, UtfStorage storage) {
  uint8_t flags = type & kUtfTypeMask;
  if (name != nullptr) flags |= kUtfFlagName;
  if (storage == UtfStorage::kPerRow) flags |= kUtfFlagPerRow;
  if (storage == UtfStorage::kConstant) flags |= kUtfFlagConstant;
  return AddColumnWithFlags(name, flags);
}

int32_t UtfWriter::AddColumnWithFlags(const char* name, uint8_t flags) {
  columns_.push_back({name != nullptr ? name : "", name != nullptr, flags, UtfCell{}});
  for (auto& row : rows_) row.emplace_back();
  return static_cast<int32_t>(columns_.size() - 1);
}

void UtfWriter::SetConstant(int32_t column, const UtfCell& value) { columns_[column].constant = value; }

uint32_t UtfWriter::AddRow() {
  rows_.emplace_back(columns_.size());
  return static_cast<uint32_t>(rows_.size() - 1);
}

void UtfWriter::Set(uint32_t row, int32_t column, const UtfCell& value) { rows_[row][column] = value; }

bool UtfWriter::Build(std::vector<uint8_t>* out, std::string* error) const {
  Pools pools(first_string_);
  const uint32_t name_offset = pools.String(table_name_);

  // Descriptors.
  std::vector<uint8_t> descriptors;
  uint32_t row_width = 0;
  for (const Column& column : columns_) {
    descriptors.push_back(column.flags);
    const int32_t type = column.flags & kUtfTypeMask;
    if (column.flags & kUtfFlagName) PutBe(&descriptors, column.named ? pools.String(column.name) : 0, 4);
    if (column.flags & kUtfFlagConstant) Encode(&descriptors, type, column.constant, &pools);
    if ((column.flags & kUtfFlagPerRow) && !(column.flags & kUtfFlagConstant)) {
      row_width += static_cast<uint32_t>(UtfTable::TypeWidth(type));
    }
  }
  // Rows.
  std::vector<uint8_t> rows;
  for (const auto& row : rows_) {
    for (size_t c = 0; c < columns_.size(); ++c) {
      const uint8_t flags = columns_[c].flags;
      if ((flags & kUtfFlagPerRow) && !(flags & kUtfFlagConstant)) Encode(&rows, flags & kUtfTypeMask, row[c], &pools);
    }
  }
  const uint64_t rows_offset = kUtfHeaderSize - 8 + descriptors.size();
  if (rows_offset > 0xFFFF || row_width > 0xFFFF || columns_.size() > 0xFFFF) {
    if (error != nullptr) *error = "table \"" + table_name_ + "\" is too wide for the format";
    return false;
  }
  const uint64_t strings_offset = rows_offset + rows.size();
  uint64_t data_offset = strings_offset + pools.strings().size();
  data_offset = (data_offset + 8 + 7) / 8 * 8 - 8;  // the data pool starts 8-aligned in the file
  uint64_t total = 8 + data_offset + pools.data().size();
  total = (total + 7) / 8 * 8;
  if (total > 0xFFFFFFF0ull) {
    if (error != nullptr) *error = "table \"" + table_name_ + "\" is larger than 4 GB";
    return false;
  }

  out->clear();
  out->reserve(total);
  out->insert(out->end(), {'@', 'U', 'T', 'F'});
  PutBe(out, total - 8, 4);
  out->push_back(byte8_);
  out->push_back(flags_);
  PutBe(out, rows_offset, 2);
  PutBe(out, strings_offset, 4);
  PutBe(out, data_offset, 4);
  PutBe(out, name_offset, 4);
  PutBe(out, columns_.size(), 2);
  PutBe(out, row_width, 2);
  PutBe(out, rows_.size(), 4);
  out->insert(out->end(), descriptors.begin(), descriptors.end());
  out->insert(out->end(), rows.begin(), rows.end());
  out->insert(out->end(), pools.strings().begin(), pools.strings().end());
  out->resize(8 + data_offset, 0);
  out->insert(out->end(), pools.data().begin(), pools.data().end());
  out->resize(total, 0);
  return true;
}

UtfWriter UtfUnnamedTable(const char* name, std::initializer_list<UtfType> types) {
  UtfWriter table(name);
  for (UtfType type : types) table.AddColumn(nullptr, type);
  return table;
}

bool UtfBuildTable(const UtfWriter& table, std::vector<uint8_t>* out, std::string* error) {
  std::string reason;
  if (!table.Build(out, &reason)) {
    if (error != nullptr) *error = "table cannot be laid out: " + reason;
    return false;
  }
  return true;
}
