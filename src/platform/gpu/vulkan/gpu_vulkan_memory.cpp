// The Vulkan backend's memory: one sub-allocator over large blocks, so that a
// thousand small buffers do not cost a thousand driver allocations (drivers
// limit their count and each is slow).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gpu/vulkan/gpu_vulkan.h"

namespace platform {
namespace {

VkDeviceSize AlignUp(VkDeviceSize value, VkDeviceSize alignment) {
  return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
}

}  // namespace

bool VulkanAllocator::Carve(Block& block, VkDeviceSize size, VkDeviceSize alignment, VkDeviceSize* offset) {
  for (auto it = block.free.begin(); it != block.free.end(); ++it) {
    const VkDeviceSize start = it->first, length = it->second;
    const VkDeviceSize aligned = AlignUp(start, alignment);
    if (aligned + size > start + length) continue;
    block.free.erase(it);
    if (aligned > start) block.free.emplace(start, aligned - start);
    if (aligned + size < start + length) block.free.emplace(aligned + size, start + length - aligned - size);
    block.used += size;
    *offset = aligned;
    return true;
  }
  return false;
}

bool VulkanAllocator::Allocate(const VkMemoryRequirements& requirements, VkMemoryPropertyFlags required,
                               VkMemoryPropertyFlags preferred, bool image, VulkanAllocation* out) {
  *out = {};
  const int32_t type = core_->FindMemoryType(requirements.memoryTypeBits, required, preferred);
  if (type < 0 || requirements.size == 0) return false;
  const bool host = (core_->memory.memoryTypes[type].propertyFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) != 0;
  auto allocate = VkStruct<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
  allocate.memoryTypeIndex = static_cast<uint32_t>(type);

  if (requirements.size >= kDedicatedSize) {
    allocate.allocationSize = requirements.size;
    if (!core_->Check(vkAllocateMemory(core_->device, &allocate, nullptr, &out->memory))) return false;
    if (host && !core_->Check(vkMapMemory(core_->device, out->memory, 0, VK_WHOLE_SIZE, 0, &out->mapped))) {
      vkFreeMemory(core_->device, out->memory, nullptr);
      *out = {};
      return false;
    }
    out->size = requirements.size;
    std::lock_guard<std::mutex> lock(mutex_);
    ++dedicated_;
    return true;
  }

  std::lock_guard<std::mutex> lock(mutex_);
  int32_t empty_slot = -1;
  for (size_t i = 0; i < blocks_.size(); ++i) {
    Block* block = blocks_[i].get();
    if (block == nullptr) {
      if (empty_slot < 0) empty_slot = static_cast<int32_t>(i);
      continue;
    }
    if (block->type != static_cast<uint32_t>(type) || block->image != image) continue;
    VkDeviceSize offset = 0;
    if (!Carve(*block, requirements.size, requirements.alignment, &offset)) continue;
    out->memory = block->memory;
    out->offset = offset;
    out->size = requirements.size;
    out->mapped = block->mapped ? static_cast<uint8_t*>(block->mapped) + offset : nullptr;
    out->block = static_cast<int32_t>(i);
    return true;
  }
  auto block = std::make_unique<Block>();
  block->size = kBlockSize;
  block->type = static_cast<uint32_t>(type);
  block->image = image;
  allocate.allocationSize = block->size;
  if (!core_->Check(vkAllocateMemory(core_->device, &allocate, nullptr, &block->memory))) return false;
  if (host && !core_->Check(vkMapMemory(core_->device, block->memory, 0, VK_WHOLE_SIZE, 0, &block->mapped))) {
    vkFreeMemory(core_->device, block->memory, nullptr);
    return false;
  }
  block->free.emplace(0, block->size);
  VkDeviceSize offset = 0;
  Carve(*block, requirements.size, requirements.alignment, &offset);
  if (empty_slot < 0) {
    empty_slot = static_cast<int32_t>(blocks_.size());
    blocks_.push_back(nullptr);
  }
  out->memory = block->memory;
  out->offset = offset;
  out->size = requirements.size;
  out->mapped = block->mapped ? static_cast<uint8_t*>(block->mapped) + offset : nullptr;
  out->block = empty_slot;
  blocks_[empty_slot] = std::move(block);
  return true;
}

void VulkanAllocator::Free(VulkanAllocation* allocation) {
  if (allocation->memory == VK_NULL_HANDLE) return;
  if (allocation->block < 0) {
    if (allocation->mapped) vkUnmapMemory(core_->device, allocation->memory);
    vkFreeMemory(core_->device, allocation->memory, nullptr);
    std::lock_guard<std::mutex> lock(mutex_);
    --dedicated_;
    *allocation = {};
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  Block& block = *blocks_[allocation->block];
  VkDeviceSize start = allocation->offset, length = allocation->size;
  // Merge with the free neighbours on both sides.
  auto next = block.free.lower_bound(start);
  if (next != block.free.end() && start + length == next->first) {
    length += next->second;
    next = block.free.erase(next);
  }
  if (next != block.free.begin()) {
    auto previous = std::prev(next);
    if (previous->first + previous->second == start) {
      start = previous->first;
      length += previous->second;
      block.free.erase(previous);
    }
  }
  block.free.emplace(start, length);
  block.used -= allocation->size;
  if (block.used == 0) {
    // An empty block goes back to the driver unless it is the last of its kind.
    uint32_t same = 0;
    for (const auto& other : blocks_)
      if (other && other->type == block.type && other->image == block.image) ++same;
    if (same > 1) {
      if (block.mapped) vkUnmapMemory(core_->device, block.memory);
      vkFreeMemory(core_->device, block.memory, nullptr);
      blocks_[allocation->block].reset();
    }
  }
  *allocation = {};
}

void VulkanAllocator::Destroy() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& block : blocks_) {
    if (!block) continue;
    if (block->mapped) vkUnmapMemory(core_->device, block->memory);
    vkFreeMemory(core_->device, block->memory, nullptr);
  }
  blocks_.clear();
}

uint32_t VulkanAllocator::DriverAllocations() {
  std::lock_guard<std::mutex> lock(mutex_);
  uint32_t count = dedicated_;
  for (const auto& block : blocks_) count += block ? 1 : 0;
  return count;
}

}  // namespace platform

// ---------------------------------------------------------------------------
// Command arena

namespace platform {

// Before every block handed out: its size (for reallocation) and where it came from.
struct VulkanCommandArena::Header {
  size_t size;
  void* heap;   // the malloc block, or null for arena memory
  bool pinned;  // arena memory that lives until the pool goes
};

VulkanCommandArena::VulkanCommandArena() {
  callbacks_.pUserData = this;
  callbacks_.pfnAllocation = [](void* user, size_t size, size_t alignment, VkSystemAllocationScope) -> void* {
    return static_cast<VulkanCommandArena*>(user)->Allocate(size, alignment);
  };
  callbacks_.pfnReallocation = [](void* user, void* original, size_t size, size_t alignment,
                                  VkSystemAllocationScope) -> void* {
    return static_cast<VulkanCommandArena*>(user)->Reallocate(original, size, alignment);
  };
  callbacks_.pfnFree = [](void* user, void* memory) { static_cast<VulkanCommandArena*>(user)->Free(memory); };
}

VulkanCommandArena::~VulkanCommandArena() {
  for (uint8_t* chunk : chunks_) std::free(chunk);
}

void* VulkanCommandArena::Allocate(size_t size, size_t alignment) {
  alignment = std::max<size_t>(alignment, alignof(Header));
  const size_t need = size + sizeof(Header) + alignment;
  ++allocations_;
  auto place = [&](uint8_t* start, void* heap) {
    auto at = reinterpret_cast<uintptr_t>(start) + sizeof(Header);
    at = (at + alignment - 1) & ~(uintptr_t{alignment} - 1);
    auto* header = reinterpret_cast<Header*>(at - sizeof(Header));
    header->size = size;
    header->heap = heap;
    header->pinned = heap == nullptr && !pinned_;
    return reinterpret_cast<void*>(at);
  };
  if (heap_only_ || need > kChunk / 4) {
    auto* block = static_cast<uint8_t*>(std::malloc(need));
    return block ? place(block, block) : nullptr;
  }
  while (chunk_ < chunks_.size() && used_ + need > kChunk) {
    ++chunk_;
    used_ = 0;
  }
  if (chunk_ == chunks_.size()) {
    auto* chunk = static_cast<uint8_t*>(std::malloc(kChunk));
    if (chunk == nullptr) return nullptr;
    chunks_.push_back(chunk);
    used_ = 0;
  }
  uint8_t* start = chunks_[chunk_] + used_;
  void* memory = place(start, nullptr);
  used_ = static_cast<size_t>(static_cast<uint8_t*>(memory) + size - chunks_[chunk_]);
  if (pinned_) ++live_;
  return memory;
}

void VulkanCommandArena::Free(void* memory) {
  if (memory == nullptr) return;
  auto* header = reinterpret_cast<Header*>(static_cast<uint8_t*>(memory) - sizeof(Header));
  if (header->heap != nullptr) {
    std::free(header->heap);
    return;
  }
  if (!header->pinned && live_ > 0) --live_;
}

void* VulkanCommandArena::Reallocate(void* original, size_t size, size_t alignment) {
  if (original == nullptr) return Allocate(size, alignment);
  if (size == 0) {
    Free(original);
    return nullptr;
  }
  const auto* header = reinterpret_cast<const Header*>(static_cast<uint8_t*>(original) - sizeof(Header));
  void* memory = Allocate(size, alignment);
  if (memory == nullptr) return nullptr;
  std::memcpy(memory, original, std::min(size, header->size));
  Free(original);
  return memory;
}

void VulkanCommandArena::Pin() {
  pinned_ = true;
  pinned_chunk_ = chunk_;
  pinned_used_ = used_;
  live_ = 0;
}

void VulkanCommandArena::Rewind() {
  if (!pinned_ || heap_only_) return;
  if (live_ != 0) {
    // The driver keeps something across the reset: nothing can be taken back safely.
    heap_only_ = true;
    std::fprintf(stderr, "q7: warning: the Vulkan driver keeps command memory across resets; recording uses the heap\n");
    return;
  }
  chunk_ = pinned_chunk_;
  used_ = pinned_used_;
}

}  // namespace platform
