#include "writers/srd_writer.h"

#include <bit>
#include <cstring>

#include "kernel/byte_order.h"

namespace {

size_t RoundUp(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// Appends `bytes` to a companion at its next 128-byte boundary; returns the offset.
size_t AppendCompanion(std::vector<uint8_t>* image, const std::vector<uint8_t>& bytes) {
  image->resize(RoundUp(image->size(), 128), 0);
  const size_t offset = image->size();
  image->insert(image->end(), bytes.begin(), bytes.end());
  return offset;
}

}  // namespace

// ---------------------------------------------------------------------------

SrdData& SrdData::U8(uint8_t value) {
  bytes_.push_back(value);
  return *this;
}
SrdData& SrdData::U16(uint16_t value) {
  AppendLe16(&bytes_, value);
  return *this;
}
SrdData& SrdData::U32(uint32_t value) {
  AppendLe32(&bytes_, value);
  return *this;
}
SrdData& SrdData::U64(uint64_t value) {
  AppendLe64(&bytes_, value);
  return *this;
}
SrdData& SrdData::F32(float value) { return U32(std::bit_cast<uint32_t>(value)); }

SrdData& SrdData::Bytes(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + size);
  return *this;
}

SrdData& SrdData::Text(const std::string& text) { return Bytes(text.c_str(), text.size() + 1); }

SrdData& SrdData::Zeros(size_t count) {
  bytes_.resize(bytes_.size() + count, 0);
  return *this;
}

SrdData& SrdData::Align(size_t alignment) {
  bytes_.resize(RoundUp(bytes_.size(), alignment), 0);
  return *this;
}

void SrdData::PatchU8(size_t offset, uint8_t value) {
  if (offset < bytes_.size()) bytes_[offset] = value;
}
void SrdData::PatchU16(size_t offset, uint16_t value) {
  if (offset + 2 <= bytes_.size()) WriteLe16(bytes_.data() + offset, uint16_t(value));
}
void SrdData::PatchU32(size_t offset, uint32_t value) {
  if (offset + 4 <= bytes_.size()) WriteLe32(bytes_.data() + offset, uint32_t(value));
}

// ---------------------------------------------------------------------------

SrdBlock::SrdBlock(uint32_t tag, std::vector<uint8_t> data) : tag(tag), data(std::move(data)) {}

SrdBlock SrdBlock::Terminator() { return SrdBlock(kKt2TagTerminator); }

SrdBlock SrdBlock::FileHeader() {
  SrdBlock block(kKt2TagFileHeader);
  block.unread[2] = 1;
  return block;
}

SrdBlock& SrdBlock::AddChild(SrdBlock child) {
  children.push_back(std::move(child));
  return children.back();
}

size_t SrdBlock::GetTotalSize() const {
  size_t size = 16 + 16 * size_t(extra_header) + RoundUp(data.size(), 16);
  for (const SrdBlock& child : children) size += child.GetTotalSize();
  if (terminate_children && !children.empty()) size += 16;
  return size;
}

void SrdBlock::AppendTo(std::vector<uint8_t>* out) const {
  size_t child_size = 0;
  for (const SrdBlock& child : children) child_size += child.GetTotalSize();
  if (terminate_children && !children.empty()) child_size += 16;
  AppendBe32(out, tag);
  AppendBe32(out, uint32_t(data.size()));
  AppendBe32(out, uint32_t(child_size));
  out->push_back(extra_header);
  out->insert(out->end(), unread, unread + 3);
  out->resize(out->size() + 16 * size_t(extra_header), 0);
  out->insert(out->end(), data.begin(), data.end());
  out->resize(out->size() + RoundUp(data.size(), 16) - data.size(), 0);
  for (const SrdBlock& child : children) child.AppendTo(out);
  if (terminate_children && !children.empty()) Terminator().AppendTo(out);
}

// ---------------------------------------------------------------------------

SrdInfo::SrdInfo(std::string name) : name_(std::move(name)) {}

int32_t SrdInfo::AddLocation(SrdBase base, std::vector<uint8_t> bytes) {
  locations_.push_back({base, std::move(bytes), false, 0, 0, 0});
  return int32_t(locations_.size() - 1);
}

int32_t SrdInfo::AddRawLocation(uint32_t locationWord, uint32_t size, uint32_t alignment) {
  locations_.push_back({SrdBase::kInfo, {}, true, locationWord, size, alignment});
  return int32_t(locations_.size() - 1);
}

int32_t SrdInfo::AddAttribute(const std::string& name, std::vector<uint8_t> value, int32_t parent) {
  attributes_.push_back({name, std::move(value), parent});
  return int32_t(attributes_.size() - 1);
}

int32_t SrdInfo::AddChunk(std::vector<uint8_t> bytes) {
  chunks_.push_back(std::move(bytes));
  return int32_t(chunks_.size() - 1);
}

void SrdInfo::AddRelocation(int32_t chunk, uint32_t offset, int32_t targetChunk, uint32_t targetOffset) {
  relocations_.push_back({chunk, offset, targetChunk, targetOffset});
}

void SrdInfo::AddAttributeRelocation(int32_t attribute, uint32_t offset, int32_t targetChunk, uint32_t targetOffset) {
  attribute_relocations_.push_back({attribute, offset, targetChunk, targetOffset});
}

bool SrdInfo::Build(SrdImages* images, SrdBlock* out, std::string* error) const {
  auto fail = [&](const std::string& why) {
    if (error) *error = "\"$RSI\" of \"" + name_ + "\": " + why;
    return false;
  };
  if (locations_.size() > 255) return fail("more than 255 data locations");
  const size_t relocation_count = relocations_.size() + attribute_relocations_.size();
  if (attributes_.size() > 0xFFFF || relocation_count > 0xFFFF) return fail("too many attributes or relocations");
  // Layout: header, location entries, relocation table, attribute table, texts, then 16-byte aligned data.
  const size_t location_table = 16;
  const size_t relocation_table = location_table + 16 * locations_.size();
  const size_t attribute_table = RoundUp(relocation_table + 4 * relocation_count, 16);
  if (relocation_table > 0xFFFF || attribute_table > 0xFFFF) return fail("tables beyond 64 KB");
  SrdData d;
  d.Zeros(attribute_table + 16 * attributes_.size());
  const size_t name_offset = d.size();
  d.Text(name_);
  std::vector<size_t> attribute_names;
  for (const Attribute& a : attributes_) {
    attribute_names.push_back(d.size());
    d.Text(a.name);
  }
  std::vector<size_t> attribute_values;
  for (const Attribute& a : attributes_) {
    d.Align(16);
    attribute_values.push_back(d.size());
    d.Bytes(a.value);
  }
  std::vector<size_t> chunk_offsets;
  for (const std::vector<uint8_t>& chunk : chunks_) {
    d.Align(16);
    chunk_offsets.push_back(d.size());
    d.Bytes(chunk);
  }
  std::vector<size_t> info_locations(locations_.size(), 0);
  for (size_t i = 0; i < locations_.size(); ++i) {
    if (locations_[i].raw || locations_[i].base != SrdBase::kInfo) continue;
    d.Align(16);
    info_locations[i] = d.size();
    d.Bytes(locations_[i].bytes);
  }
  std::vector<uint8_t> data = d.Take();

  data[0] = 6;
  data[1] = 5;
  data[2] = 4;
  data[3] = uint8_t(locations_.size());
  WriteLe16(&data[4], uint16_t(attributes_.size()));
  WriteLe16(&data[6], uint16_t(relocation_count));
  WriteLe16(&data[8], uint16_t(attributes_.empty() ? 0 : attribute_table));
  WriteLe16(&data[10], uint16_t(relocation_count == 0 ? 0 : relocation_table));
  WriteLe32(&data[12], uint32_t(name_offset));
  for (size_t i = 0; i < locations_.size(); ++i) {
    const Location& l = locations_[i];
    uint8_t* entry = &data[location_table + 16 * i];
    if (l.raw) {
      WriteLe32(entry, uint32_t(l.word));
      WriteLe32(entry + 4, uint32_t(l.size));
      WriteLe32(entry + 8, uint32_t(l.alignment));
      continue;
    }
    size_t offset = info_locations[i];
    if (l.base == SrdBase::kSrdi) offset = AppendCompanion(&images->srdi, l.bytes);
    if (l.base == SrdBase::kSrdv) offset = AppendCompanion(&images->srdv, l.bytes);
    if (offset >= (size_t(1) << 29) || l.bytes.size() > 0xFFFFFFFFu) return fail("a data location beyond 512 MB");
    WriteLe32(entry, uint32_t((uint32_t(l.base) << 29) | uint32_t(offset)));
    WriteLe32(entry + 4, uint32_t(l.bytes.size()));
    WriteLe32(entry + 8, uint32_t(l.base == SrdBase::kInfo ? 16 : 128));
  }
  for (size_t i = 0; i < attributes_.size(); ++i) {
    const Attribute& a = attributes_[i];
    uint8_t* entry = &data[attribute_table + 16 * i];
    WriteLe32(entry, uint32_t(attribute_names[i]));
    WriteLe32(entry + 4, uint32_t(attribute_values[i]));
    WriteLe32(entry + 8, uint32_t(a.value.size()));
    WriteLe16(entry + 12, uint16_t(uint16_t(int16_t(a.parent))));
  }
  for (size_t i = 0; i < relocations_.size(); ++i) {
    const Relocation& r = relocations_[i];
    if (r.chunk < 0 || size_t(r.chunk) >= chunks_.size() || r.target_chunk < 0 ||
        size_t(r.target_chunk) >= chunks_.size() || r.offset + 8 > chunks_[size_t(r.chunk)].size()) {
      return fail("a relocation outside its chunks");
    }
    const size_t at = chunk_offsets[size_t(r.chunk)] + r.offset;
    WriteLe64(&data[at], chunk_offsets[size_t(r.target_chunk)] + r.target_offset);
    WriteLe32(&data[relocation_table + 4 * i], uint32_t(at));
  }
  for (size_t i = 0; i < attribute_relocations_.size(); ++i) {
    const Relocation& r = attribute_relocations_[i];
    if (r.chunk < 0 || size_t(r.chunk) >= attributes_.size() || r.target_chunk < 0 ||
        size_t(r.target_chunk) >= chunks_.size() || r.offset + 8 > attributes_[size_t(r.chunk)].value.size()) {
      return fail("a relocation outside its attribute or chunks");
    }
    const size_t at = attribute_values[size_t(r.chunk)] + r.offset;
    WriteLe64(&data[at], chunk_offsets[size_t(r.target_chunk)] + r.target_offset);
    WriteLe32(&data[relocation_table + 4 * (relocations_.size() + i)], uint32_t(at));
  }
  *out = SrdBlock(kKt2TagInfo, std::move(data));
  return true;
}

// ---------------------------------------------------------------------------

SrdBlock SrdWriter::MakeItem(uint32_t tag, std::vector<uint8_t> data, const SrdInfo& info) {
  SrdBlock item(tag, std::move(data));
  SrdBlock rsi;
  std::string error;
  if (!info.Build(&images_, &rsi, &error) && error_.empty()) error_ = error;
  item.AddChild(std::move(rsi));
  return item;
}

SrdBlock& SrdWriter::AddItem(uint32_t tag, std::vector<uint8_t> data, const SrdInfo& info) {
  return AddBlock(MakeItem(tag, std::move(data), info));
}

SrdBlock& SrdWriter::AddBlock(SrdBlock block) {
  blocks_.push_back(std::move(block));
  return blocks_.back();
}

bool SrdWriter::Finish(SrdImages* out, std::string* error) {
  if (!error_.empty()) {
    if (error) *error = error_;
    return false;
  }
  std::vector<uint8_t> srd;
  if (options_.file_header) SrdBlock::FileHeader().AppendTo(&srd);
  if (options_.header_block) {
    SrdData header;
    header.U32(options_.info_area.empty() ? 0 : 16).U32(0).U32(0).U32(options_.header_word);
    header.Bytes(options_.info_area);
    SrdBlock(kKt2TagContainerHeader, header.Take()).AppendTo(&srd);
  }
  for (const SrdBlock& block : blocks_) block.AppendTo(&srd);
  SrdBlock::Terminator().AppendTo(&srd);
  out->srd = std::move(srd);
  out->srdi = std::move(images_.srdi);
  out->srdv = std::move(images_.srdv);
  images_ = SrdImages();
  blocks_.clear();
  return true;
}
