#include "writers/awb_writer.h"

#include <algorithm>
#include <cstring>

#include "formats/awb_bank.h"

namespace {

void PutLe(std::vector<uint8_t>* out, size_t at, uint64_t value, uint32_t width) {
  for (uint32_t i = 0; i < width; ++i) (*out)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t WidthLimit(uint32_t width) { return width >= 8 ? UINT64_MAX : (uint64_t{1} << (8 * width)) - 1; }

}  // namespace

bool AwbWrite(const std::vector<AwbWriterEntry>& entries, const AwbWriterOptions& options, std::vector<uint8_t>* out,
              std::string* error) {
  const uint32_t id_width = options.id_width;
  const uint32_t position_width = options.position_width;
  if (id_width != 2 && id_width != 4) {
    *error = "ID width must be 2 or 4";
    return false;
  }
  if (position_width != 2 && position_width != 4 && position_width != 8) {
    *error = "position width must be 2, 4 or 8";
    return false;
  }
  std::vector<const AwbWriterEntry*> sorted;
  sorted.reserve(entries.size());
  for (const AwbWriterEntry& entry : entries) sorted.push_back(&entry);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const AwbWriterEntry* a, const AwbWriterEntry* b) { return a->id < b->id; });
  for (size_t i = 0; i < sorted.size(); ++i) {
    if (i > 0 && sorted[i]->id == sorted[i - 1]->id) {
      *error = "duplicate waveform ID " + std::to_string(sorted[i]->id);
      return false;
    }
    if (sorted[i]->id > WidthLimit(id_width)) {
      *error = "waveform ID " + std::to_string(sorted[i]->id) + " does not fit the ID width";
      return false;
    }
  }
  const uint32_t count = static_cast<uint32_t>(sorted.size());
  const uint64_t header_size = Afs2Header::HeaderSize(count, id_width, position_width);
  const uint64_t align = options.alignment == 0 ? 1 : options.alignment;
  // Positions: P[i] is the unaligned start of waveform i and the end of waveform i - 1.
  std::vector<uint64_t> positions(count + 1);
  uint64_t at = header_size;
  for (uint32_t i = 0; i < count; ++i) {
    positions[i] = at;
    at = (at + align - 1) / align * align + sorted[i]->data.size();
  }
  positions[count] = at;
  if (at > WidthLimit(position_width)) {
    *error = "bank of " + std::to_string(at) + " bytes does not fit the position width";
    return false;
  }
  out->assign(at, 0);
  std::memcpy(out->data(), options.crip_magic ? "CRIP" : "AFS2", 4);
  (*out)[4] = options.version;
  (*out)[5] = static_cast<uint8_t>(position_width);
  (*out)[6] = static_cast<uint8_t>(id_width);
  PutLe(out, 8, count, 4);
  PutLe(out, 12, options.alignment, 2);
  for (uint32_t i = 0; i < count; ++i) PutLe(out, 16 + size_t{i} * id_width, sorted[i]->id, id_width);
  const size_t position_table = 16 + size_t{count} * id_width;
  for (uint32_t i = 0; i <= count; ++i) PutLe(out, position_table + size_t{i} * position_width, positions[i], position_width);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t start = (positions[i] + align - 1) / align * align;
    if (!sorted[i]->data.empty()) std::memcpy(out->data() + start, sorted[i]->data.data(), sorted[i]->data.size());
  }
  return true;
}

std::vector<uint8_t> AwbHeaderOf(const std::vector<uint8_t>& bank) {
  Afs2Header header;
  if (!Afs2Header::Parse(bank.data(), bank.size(), &header)) return {};
  return std::vector<uint8_t>(bank.begin(), bank.begin() + static_cast<std::ptrdiff_t>(header.header_size));
}
