#include "model_components/model_volume_tree_data.h"

#include <cstring>
#include <new>

#include "kernel/byte_order.h"
#include "kernel/string_hash.h"

namespace Op {
namespace {

// A NUL-terminated name that starts and ends inside the payload, or null.
const char* NameAt(const uint8_t* data, uint32_t size, uint32_t offset) {
  if (offset >= size || std::memchr(data + offset, 0, size - offset) == nullptr) return nullptr;
  return reinterpret_cast<const char*>(data + offset);
}

}  // namespace

ModelVolumeTreeData::~ModelVolumeTreeData() = default;

bool ModelVolumeTreeData::Fail(const char* reason) {
  error_ = reason;
  Clear();
  return false;
}

void ModelVolumeTreeData::Clear() {
  block_data_ = nullptr;
  block_data_size_ = 0;
  header_word_ = 0;
  depth_count_ = 0;
  nodes_.clear();
  entries_.clear();
}

int32_t ModelVolumeTreeData::IndexOf(const VolumeTreeNode* node) const {
  if (node == nullptr || nodes_.empty() || node < nodes_.data() || node >= nodes_.data() + nodes_.size()) return -1;
  return int32_t(node - nodes_.data());
}

const VolumeTreeEntry* ModelVolumeTreeData::FindEntry(uint32_t name_hash) const {
  for (const VolumeTreeEntry& e : entries_) {
    if (e.name_hash == name_hash) return &e;
  }
  return nullptr;
}

bool ModelVolumeTreeData::ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) {
  using Block = Kt2ResourceBlock;
  Clear();
  error_ = "";
  if (!Block::IsValid(block, end)) return Fail("the block runs past its region");
  if (uint8_t* info = Block::GetFirstChild(block)) {
    if (!Kt2ResourceItem::ReadBlock(info, Block::GetChildEnd(block), bases)) return Fail("its \"$RSI\" is damaged");
  }
  const uint8_t* data = Block::GetData(block);
  const uint32_t size = Block::GetDataSize(block);
  if (data == nullptr || size == 0) return Fail("no payload");
  if (size < kHeaderSize) return Fail("the payload is shorter than its header");
  const uint32_t node_offset = ReadLe16(data + 4);
  const uint32_t node_count = ReadLe16(data + 6);
  const uint32_t entry_offset = ReadLe16(data + 8);
  const uint32_t entry_count = ReadLe16(data + 10);
  const uint32_t depth_count = ReadLe16(data + 12);
  if (node_count > 0 && (node_offset < kHeaderSize || node_offset + node_count * kNodeSize > size)) {
    return Fail("the node table runs past the payload");
  }
  if (entry_count > 0 && (entry_offset < kHeaderSize || entry_offset + entry_count * kEntrySize > size)) {
    return Fail("the entry table runs past the payload");
  }

  nodes_.resize(node_count);
  // The last node seen at each level; a node of level L hangs from the last
  // of level L - 1, so a level may rise by one at most.
  std::vector<VolumeTreeNode*> last(size_t(depth_count) + 2, nullptr);
  for (uint32_t i = 0; i < node_count; ++i) {
    const uint8_t* record = data + node_offset + i * kNodeSize;
    VolumeTreeNode& node = nodes_[i];
    const uint32_t data_offset = ReadLe16(record);
    node.level = ReadLe16(record + 2);
    const uint32_t second_offset = ReadLe16(record + 4);
    node.item_count = ReadLe16(record + 6);
    if (data_offset >= size) return Fail("a node's data lies outside the payload");
    if (node.item_count > 0 && second_offset >= size) return Fail("a node's second data lies outside the payload");
    if (node.level > depth_count) return Fail("a node's level is deeper than the depth count");
    if (node.level > 0 && last[node.level - 1] == nullptr) return Fail("a node's level jumps past its parent's");
    node.data = data + data_offset;
    node.second_data = node.item_count > 0 ? data + second_offset : nullptr;
    if (node.level > 0) {
      node.parent = last[node.level - 1];
      if (node.parent->first_child == nullptr) node.parent->first_child = &node;
    }
    if (last[node.level] != nullptr) last[node.level]->next_sibling = &node;
    last[node.level] = &node;
    last[node.level + 1] = nullptr;
  }

  entries_.resize(entry_count);
  for (uint32_t i = 0; i < entry_count; ++i) {
    const uint8_t* record = data + entry_offset + i * kEntrySize;
    VolumeTreeEntry& entry = entries_[i];
    const uint32_t name_offset = ReadLe32(record);
    const uint32_t second_offset = ReadLe32(record + 4);
    const uint32_t data_offset = ReadLe16(record + 8);
    entry.name = NameAt(data, size, name_offset);
    if (entry.name == nullptr) return Fail("an entry's name is not a string inside the payload");
    if (second_offset != 0) {
      entry.second_name = NameAt(data, size, second_offset);
      if (entry.second_name == nullptr) return Fail("an entry's second name is not a string inside the payload");
      entry.second_name_hash = KtStringHash(entry.second_name);
    }
    if (data_offset >= size) return Fail("an entry's data lies outside the payload");
    entry.name_hash = KtStringHash(entry.name);
    entry.data = data + data_offset;
  }
  header_word_ = ReadLe32(data);
  depth_count_ = depth_count;
  block_data_ = data;
  block_data_size_ = size;
  return true;
}

}  // namespace Op
