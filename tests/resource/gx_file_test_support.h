#pragma once
// Shared by the file capsule tests: a pack image writer and a counting allocator.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "resource/gx_allocator.h"
#include "kernel/byte_order.h"
#include "kernel/string_hash.h"

namespace gxtest {

using Bytes = std::vector<uint8_t>;

struct PackFile {
  std::string name;
  uint32_t part;
  Bytes data;
  int32_t id;
};

struct PackImages {
  Bytes image;
  Bytes parts[3];  // parts 1 and 2 as their own files
};

inline void Put32(Bytes* out, size_t at, uint32_t value) {
  if (out->size() < at + 4) out->resize(at + 4);
  WriteLe32(out->data() + at, value);
}

// `part_names` names parts 1..n (part 0 is the pack itself, named `pack_name`).
inline PackImages BuildPack(const std::string& pack_name, const std::vector<std::string>& part_names,
                            const std::vector<PackFile>& files) {
  constexpr uint32_t kBase = 0x50;
  PackImages out;
  std::vector<std::string> strings{pack_name};
  for (const std::string& name : part_names) strings.push_back(name);
  const uint32_t first_file_string = uint32_t(strings.size());
  for (const PackFile& file : files) strings.push_back(file.name);

  Bytes area;
  const uint32_t part_count = uint32_t(part_names.size() + 1);
  const uint32_t part_table = 0;
  for (uint32_t n = 0; n < part_count; ++n) Put32(&area, part_table + 4 * n, n);
  const uint32_t file_table = uint32_t(area.size());
  Bytes part_data[3];
  for (size_t i = 0; i < files.size(); ++i) {
    const PackFile& file = files[i];
    Bytes& part = part_data[file.part < 3 ? file.part : 0];
    const size_t at = file_table + 20 * i;
    Put32(&area, at, first_file_string + uint32_t(i));
    Put32(&area, at + 4, file.part);
    Put32(&area, at + 8, uint32_t(file.data.size()));
    Put32(&area, at + 12, uint32_t(part.size()));
    Put32(&area, at + 16, uint32_t(file.id));
    part.insert(part.end(), file.data.begin(), file.data.end());
  }
  const uint32_t string_table = uint32_t(area.size());
  area.resize(area.size() + 8 * strings.size());
  std::vector<uint32_t> by_name(files.size()), by_id(files.size());
  for (size_t i = 0; i < files.size(); ++i) by_name[i] = by_id[i] = uint32_t(i);
  std::sort(by_name.begin(), by_name.end(), [&](uint32_t a, uint32_t b) {
    return KtStringHash(files[a].name.c_str()) < KtStringHash(files[b].name.c_str());
  });
  std::sort(by_id.begin(), by_id.end(), [&](uint32_t a, uint32_t b) { return files[a].id < files[b].id; });
  const uint32_t name_index = uint32_t(area.size());
  for (size_t i = 0; i < by_name.size(); ++i) Put32(&area, name_index + 4 * i, by_name[i]);
  const uint32_t id_index = uint32_t(area.size());
  for (size_t i = 0; i < by_id.size(); ++i) Put32(&area, id_index + 4 * i, by_id[i]);
  for (size_t i = 0; i < strings.size(); ++i) {
    Put32(&area, string_table + 8 * i, KtStringHash(strings[i].c_str()));
    Put32(&area, string_table + 8 * i + 4, uint32_t(area.size()));
    area.insert(area.end(), strings[i].begin(), strings[i].end());
    area.push_back(0);
  }
  const uint32_t part0 = uint32_t(area.size());
  area.insert(area.end(), part_data[0].begin(), part_data[0].end());

  Bytes& image = out.image;
  image.assign(kBase, 0);
  Put32(&image, 0x10, kBase);
  Put32(&image, 0x14, part0);
  Put32(&image, 0x18, part_count);
  Put32(&image, 0x1C, part_table);
  Put32(&image, 0x24, uint32_t(files.size()));
  Put32(&image, 0x28, file_table);
  Put32(&image, 0x30, 0x1234);
  Put32(&image, 0x34, string_table);
  Put32(&image, 0x3C, name_index);
  Put32(&image, 0x40, id_index);
  image.insert(image.end(), area.begin(), area.end());
  out.parts[1] = part_data[1];
  out.parts[2] = part_data[2];
  return out;
}

// Counts the blocks it serves over the "Main" heap.
class CountingAllocator : public GX::GxAllocator {
 public:
  void* Alloc(uint64_t size, int32_t alignment) override {
    ++allocs;
    return GX::GetSystemAllocator(0)->Alloc(size, alignment);
  }
  void* Alloc16(uint64_t size) override { return Alloc(size, 16); }
  void Free(void* pointer) override {
    if (pointer != nullptr) ++frees;
    GX::GetSystemAllocator(0)->Free(pointer);
  }
  int32_t GetHeapIndex() override { return 0; }

  int32_t allocs = 0;
  int32_t frees = 0;
};

}  // namespace gxtest
