// q7tool utf dump: the columns and rows of an "@UTF" table, nested tables
// included (indented under the cell that holds them).
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/utf_table.h"
#include "tool_common.h"

namespace {

void PrintCell(const UtfValue& value) {
  switch (value.type) {
    case kUtfUint8:
      std::printf("%u", value.u8);
      break;
    case kUtfSint8:
      std::printf("%d", value.s8);
      break;
    case kUtfUint16:
      std::printf("%u", value.u16);
      break;
    case kUtfSint16:
      std::printf("%d", value.s16);
      break;
    case kUtfUint32:
      std::printf("%u", value.u32);
      break;
    case kUtfSint32:
      std::printf("%d", value.s32);
      break;
    case kUtfUint64:
      std::printf("%" PRIu64, value.u64);
      break;
    case kUtfSint64:
      std::printf("%" PRId64, value.s64);
      break;
    case kUtfFloat32:
      std::printf("%g", static_cast<double>(value.f32));
      break;
    case kUtfFloat64:
      std::printf("%g", value.f64);
      break;
    case kUtfString:
      if (value.string == nullptr) {
        std::printf("(null)");
      } else {
        std::printf("\"%s\"", value.string);
      }
      break;
    case kUtfVLData:
      std::printf("<%u bytes>", value.data.size);
      break;
    case kUtfNoValue:
      std::printf("-");
      break;
    default:
      UtfTable::PrintValue(value);
      break;
  }
}

bool Dump(const uint8_t* bytes, size_t length, int depth) {
  UtfTable* table = UtfTable::Create(UtfDefaultAllocator(), 1, bytes, length);
  if (table == nullptr) return false;
  const std::string indent(static_cast<size_t>(depth) * 4, ' ');
  std::printf("%stable \"%s\": %u columns, %u rows, row width %u\n", indent.c_str(),
              table->GetTableName() != nullptr ? table->GetTableName() : "", table->GetColumnCount(),
              table->GetRowCount(), table->GetRowWidth());
  for (int32_t c = 0; c < table->GetColumnCount(); ++c) {
    const UtfColumn* column = table->GetColumn(c);
    std::printf("%s  column %d %s %s", indent.c_str(), c, column->name != nullptr ? column->name : "(unnamed)",
                UtfTable::TypeName(column->type));
    if (column->has_constant) {
      std::printf(" constant ");
      PrintCell(column->constant);
    }
    if (column->per_row) std::printf(" per-row at %u", column->row_offset);
    if (!column->has_constant && !column->per_row) std::printf(" absent");
    std::printf("\n");
  }
  bool ok = true;
  for (uint32_t r = 0; r < table->GetRowCount(); ++r) {
    std::printf("%s  row %u:", indent.c_str(), r);
    for (int32_t c = 0; c < table->GetColumnCount(); ++c) {
      UtfValue value;
      table->GetValue(r, c, &value);
      std::printf(" ");
      PrintCell(value);
    }
    std::printf("\n");
    // Nested tables after the row that holds them.
    for (int32_t c = 0; c < table->GetColumnCount() && depth < 8; ++c) {
      uint32_t size = 0;
      const uint8_t* data = table->GetData(r, c, &size);
      if (data != nullptr && size >= 4 && std::memcmp(data, "@UTF", 4) == 0) {
        std::printf("%s    column %d holds:\n", indent.c_str(), c);
        ok = Dump(data, size, depth + 1) && ok;
      }
    }
  }
  UtfTable::Destroy(table);
  return ok;
}

}  // namespace

int UtfDumpCommand(int argc, char** argv) {
  ToolCaptureKitMessages();
  if (argc != 2) return ToolUsageError("utf", "dump");
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ToolReadGameFile(argv[1], &bytes, &error)) return ToolError("%s", error.c_str());
  if (!Dump(bytes.data(), bytes.size(), 0)) {
    std::fflush(stdout);
    return ToolError("%s: not a readable \"@UTF\" table (%s)", argv[1], ToolLastKitMessage().c_str());
  }
  return 0;
}
