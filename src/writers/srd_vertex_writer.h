#pragma once
// Writes vertex buffer items ("$VTX") in the layout that resource/vertex_buffer.h
// reads: the descriptor with its element, stream, index-record and name tables,
// bounding box and strings as the block data; the vertex data as data entry 0
// of the item's "$RSI" and each index list as a further entry.
//
// Usage:
//   SrdVertexBuffer vb;
//   vb.name = "floor_vb";
//   vb.vertex_count = 4;
//   vb.elements = {{"", 0, 0, 1, 0, 3}, {"", 12, 0, 3, 0, 58}};  // position (3 floats), colour
//   vb.streams = {{0, 16}};
//   vb.vertex_data = bytes;                                      // 4 x 16 bytes
//   vb.index_lists = {{indices16, {}}};                          // one record, no second list
//   AddSrdVertexBuffer(&writer, vb, &error);                      // into a container
//   WriteSrdVertexImage(vb, &image, &error);                      // or "$CFH", item, "$CT0"
//
// The writer checks only what it must to write the fields (counts of 255, the
// 64 KB the offsets reach); tests damage the descriptor on purpose.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "writers/srd_writer.h"

struct SrdVertexElement {
  std::string name;  // empty: none
  uint8_t offset = 0;  // bytes into the stream's vertex
  uint8_t stream = 0;
  uint8_t usage = 0;  // 1 Position, 2 Normal, 3 Color, 4 Texcoord, ... 9 User
  uint8_t usage_index = 0;
  uint8_t file_format = 0;  // 4 x family + components (3: three floats, 2: two floats), 58 colour
  uint8_t flags = 0;
};

struct SrdVertexStream {
  uint32_t offset = 0;  // bytes into the vertex data
  uint8_t stride = 0;
};

struct SrdVertexIndexList {
  std::vector<uint8_t> first;   // index bytes (16- or 32-bit indices, little-endian)
  std::vector<uint8_t> second;  // empty: none
};

struct SrdVertexBuffer {
  std::string name;
  uint32_t vertex_count = 0;
  uint8_t primitive = 4;  // 0-5
  bool index32 = false;
  std::vector<SrdVertexElement> elements;
  std::vector<SrdVertexStream> streams;
  std::vector<SrdVertexIndexList> index_lists;  // records: the index flag is set when any
  std::vector<std::string> names;
  // Centre, axis 1, axis 2, axis 3, half extents.
  std::array<float, 15> box = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  uint8_t kept = 0;  // descriptor byte 25
  std::vector<uint8_t> vertex_data;
  SrdBase data_base = SrdBase::kSrdv;  // where vertex and index data go (kInfo: inside the "$RSI")
};

// 16-bit or 32-bit index bytes from values.
std::vector<uint8_t> SrdIndexBytes16(const std::vector<uint16_t>& indices);
std::vector<uint8_t> SrdIndexBytes32(const std::vector<uint32_t>& indices);

// The descriptor (block data) alone, given the data-entry indexes of the vertex
// data and of each index list (first, second; 255 for none). False with a reason
// when a count passes 255 or an offset passes 64 KB.
bool BuildSrdVertexDescriptor(const SrdVertexBuffer& vb, uint8_t vertexEntry,
                              const std::vector<std::array<uint8_t, 2>>& indexEntries, std::vector<uint8_t>* out,
                              std::string* error);
// The item in a container.
bool AddSrdVertexBuffer(SrdWriter* writer, const SrdVertexBuffer& vb, std::string* error);
// The item block alone (not placed), e.g. to damage its descriptor first.
bool MakeSrdVertexItem(SrdWriter* writer, const SrdVertexBuffer& vb, SrdBlock* item, std::string* error);
// A stand-alone image: "$CFH", the item, "$CT0" (use data_base kInfo: there are no companions).
bool WriteSrdVertexImage(const SrdVertexBuffer& vb, std::vector<uint8_t>* out, std::string* error);
