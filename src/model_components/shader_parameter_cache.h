#pragma once
// A small fixed table of pointer slots that the model renderer's objects which
// feed shader constants (light nodes, materials) embed to keep their
// per-object parameter values. The slot count is fixed when the object is
// made; the derived class fills the slots and keeps the count.
#include <cstdint>

#include "kernel/sorted_map.h"

namespace Op {
namespace Shader {

class ParameterCache {
 public:
  // `slot_count` cleared slots in an owned array (capacity word n x 2 + 1).
  // No slots (word 0) for a count of 0, or with a log line when the array
  // cannot be had.
  explicit ParameterCache(uint32_t slot_count);
  // Frees the array when the cache owns it; slots, word and count end cleared.
  virtual ~ParameterCache();
  ParameterCache(const ParameterCache&) = delete;
  ParameterCache& operator=(const ParameterCache&) = delete;

  // Slot count x 2, plus 1 when the cache owns its array.
  uint32_t GetCapacityWord() const { return slots_.capacity_word; }
  uint32_t GetSlotCount() const { return slots_.capacity(); }
  uint32_t GetCount() const { return count_; }
  // Null outside the table.
  void* GetSlot(uint32_t index) const { return index < slots_.capacity() ? slots_.data[index] : nullptr; }

 protected:
  // False (nothing written) outside the table.
  bool SetSlot(uint32_t index, void* value);
  // Kept within the slot count.
  void SetCount(uint32_t count) { count_ = count < slots_.capacity() ? count : slots_.capacity(); }

 private:
  KtOwnedArray<void*> slots_;
  uint32_t count_ = 0;
};

}  // namespace Shader
}  // namespace Op
