#pragma once
// The model renderer's own volume-tree item ("$OVT", type 24): a tree of
// nodes (pre-order, each with its level) and a table of named entries, both
// pointing into the block's payload. The payload is checked whole before
// anything points into it: a damaged block is refused with a reason.
//
// Payload (little-endian): u32 header word; u16 node table offset, u16 node
// count, u16 entry table offset, u16 entry count (offsets from the payload
// start); u16 depth count. Node (8 bytes): u16 data offset, u16 level, u16
// second data offset, u16 item count (0: no second data). Entry (12 bytes):
// u32 name offset, u32 second name offset (0: none), u16 data offset, u16
// unused. Names are NUL-terminated inside the payload.
#include <cstdint>
#include <vector>

#include "resource/resource_item.h"

namespace Op {

struct VolumeTreeNode {
  const uint8_t* data = nullptr;
  const uint8_t* second_data = nullptr;  // null when item_count is 0
  uint16_t level = 0;
  uint16_t item_count = 0;
  VolumeTreeNode* parent = nullptr;
  VolumeTreeNode* first_child = nullptr;
  VolumeTreeNode* next_sibling = nullptr;
};

struct VolumeTreeEntry {
  uint32_t name_hash = 0;
  uint32_t second_name_hash = 0;  // 0 without a second name
  const uint8_t* data = nullptr;
  const char* name = nullptr;
  const char* second_name = nullptr;  // null without one
};

class ModelVolumeTreeData : public Kt2ResourceItem {
 public:
  static constexpr uint32_t kHeaderSize = 14;
  static constexpr uint32_t kNodeSize = 8;
  static constexpr uint32_t kEntrySize = 12;

  ModelVolumeTreeData() : Kt2ResourceItem(kKt2TypeOpVolumeTree) {}
  ~ModelVolumeTreeData() override;

  // False for a block without payload or with an offset, count, level or
  // name that does not fit; GetError says which.
  bool ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) override;
  const char* GetError() const { return error_; }

  uint32_t GetHeaderWord() const { return header_word_; }
  uint32_t GetDepthCount() const { return depth_count_; }
  uint32_t GetNodeCount() const { return uint32_t(nodes_.size()); }
  uint32_t GetEntryCount() const { return uint32_t(entries_.size()); }
  const VolumeTreeNode* GetNode(uint32_t index) const { return index < nodes_.size() ? &nodes_[index] : nullptr; }
  const VolumeTreeEntry* GetEntry(uint32_t index) const {
    return index < entries_.size() ? &entries_[index] : nullptr;
  }
  // The node's place in the node table; -1 for null or a node of another tree.
  int32_t IndexOf(const VolumeTreeNode* node) const;
  // The first entry with that name hash, or null.
  const VolumeTreeEntry* FindEntry(uint32_t name_hash) const;

  const uint8_t* GetBlockData() const { return block_data_; }
  uint32_t GetBlockDataSize() const { return block_data_size_; }

 private:
  bool Fail(const char* reason);
  void Clear();

  const uint8_t* block_data_ = nullptr;
  uint32_t block_data_size_ = 0;
  uint32_t header_word_ = 0;
  uint32_t depth_count_ = 0;
  std::vector<VolumeTreeNode> nodes_;
  std::vector<VolumeTreeEntry> entries_;
  const char* error_ = "";
};

}  // namespace Op
