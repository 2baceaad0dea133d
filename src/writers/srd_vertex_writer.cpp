#include "writers/srd_vertex_writer.h"


namespace {

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

std::vector<uint8_t> SrdIndexBytes16(const std::vector<uint16_t>& indices) {
  SrdData d;
  for (uint16_t i : indices) d.U16(i);
  return d.Take();
}

std::vector<uint8_t> SrdIndexBytes32(const std::vector<uint32_t>& indices) {
  SrdData d;
  for (uint32_t i : indices) d.U32(i);
  return d.Take();
}

bool BuildSrdVertexDescriptor(const SrdVertexBuffer& vb, uint8_t vertexEntry,
                              const std::vector<std::array<uint8_t, 2>>& indexEntries, std::vector<uint8_t>* out,
                              std::string* error) {
  const std::string what = "vertex buffer \"" + vb.name + "\": ";
  if (vb.elements.size() > 255 || vb.streams.size() > 255 || vb.index_lists.size() > 255 || vb.names.size() > 255)
    return Fail(error, what + "more than 255 elements, streams, index lists or names");
  if (indexEntries.size() != vb.index_lists.size()) return Fail(error, what + "one entry pair per index list");
  const uint8_t flags = uint8_t((vb.index32 ? 1 : 0) | (vb.index_lists.empty() ? 0 : 2));
  SrdData d;
  d.U32(0).U16(0).U8(uint8_t(vb.elements.size())).U8(flags).U32(vb.vertex_count);
  d.U8(vertexEntry).U8(vb.primitive).U8(uint8_t(vb.index_lists.size())).U8(uint8_t(vb.streams.size()));
  d.U16(0).U16(0).U16(0).U16(0).U8(uint8_t(vb.names.size())).U8(vb.kept);
  d.Align(16);
  // Strings are placed after the tables, each once.
  std::vector<std::pair<size_t, std::string>> wanted;
  d.PatchU16(4, uint16_t(d.size()));
  for (const SrdVertexElement& e : vb.elements) {
    if (!e.name.empty()) wanted.emplace_back(d.size(), e.name);
    d.U16(0).U8(e.offset).U8(e.stream).U8(e.usage).U8(e.usage_index).U8(e.file_format).U8(e.flags);
  }
  d.PatchU16(18, uint16_t(d.size()));
  for (const SrdVertexStream& s : vb.streams) d.U32(s.offset).U8(s.stride).Zeros(3);
  if (!vb.index_lists.empty()) {
    d.PatchU16(16, uint16_t(d.size()));
    for (const auto& entries : indexEntries) d.U8(entries[0]).U8(entries[1]);
    d.Align(4);
  }
  d.PatchU16(20, uint16_t(d.size()));
  for (float f : vb.box) d.F32(f);
  if (!vb.names.empty()) {
    d.PatchU16(22, uint16_t(d.size()));
    for (const std::string& n : vb.names) {
      wanted.emplace_back(d.size(), n);
      d.U16(0);
    }
  }
  std::vector<std::pair<std::string, size_t>> placed;
  for (const auto& [at, text] : wanted) {
    size_t offset = 0;
    for (const auto& [t, o] : placed)
      if (t == text) offset = o;
    if (offset == 0) {
      offset = d.size();
      placed.emplace_back(text, offset);
      d.Text(text);
    }
    if (offset > 0xFFFF) return Fail(error, what + "descriptor beyond 64 KB");
    d.PatchU16(at, uint16_t(offset));
  }
  if (d.size() > 0xFFFF) return Fail(error, what + "descriptor beyond 64 KB");
  *out = d.Take();
  return true;
}

bool MakeSrdVertexItem(SrdWriter* writer, const SrdVertexBuffer& vb, SrdBlock* item, std::string* error) {
  SrdInfo info(vb.name);
  const int32_t vertex_entry = info.AddLocation(vb.data_base, vb.vertex_data);
  std::vector<std::array<uint8_t, 2>> entries;
  for (const SrdVertexIndexList& list : vb.index_lists) {
    std::array<uint8_t, 2> pair = {uint8_t(info.AddLocation(vb.data_base, list.first)), 255};
    if (!list.second.empty()) pair[1] = uint8_t(info.AddLocation(vb.data_base, list.second));
    entries.push_back(pair);
  }
  if (info.GetLocationCount() > 255) return Fail(error, "vertex buffer \"" + vb.name + "\": more than 255 data entries");
  std::vector<uint8_t> descriptor;
  if (!BuildSrdVertexDescriptor(vb, uint8_t(vertex_entry), entries, &descriptor, error)) return false;
  *item = writer->MakeItem(kKt2TagVertexBuffer, std::move(descriptor), info);
  return true;
}

bool AddSrdVertexBuffer(SrdWriter* writer, const SrdVertexBuffer& vb, std::string* error) {
  SrdBlock item;
  if (!MakeSrdVertexItem(writer, vb, &item, error)) return false;
  writer->AddBlock(std::move(item));
  return true;
}

bool WriteSrdVertexImage(const SrdVertexBuffer& vb, std::vector<uint8_t>* out, std::string* error) {
  SrdWriterOptions options;
  options.header_block = false;
  SrdWriter writer(options);
  if (!AddSrdVertexBuffer(&writer, vb, error)) return false;
  SrdImages images;
  if (!writer.Finish(&images, error)) return false;
  *out = std::move(images.srd);
  return true;
}
