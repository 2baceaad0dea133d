#pragma once
// The shell's stack of 8-byte records: one owned array of 32 (capacity word
// 32 x 2 + 1), made once for the process, empty at the start. Pushing onto a
// full stack and popping an empty one are refused, never written past.
#include <cstdint>

#include "kernel/sorted_map.h"

class ShellRecordStack {
 public:
  static constexpr uint32_t kCapacity = 32;

  // The process's stack, made on first use.
  static ShellRecordStack* GetInstance();

  ShellRecordStack();
  ShellRecordStack(const ShellRecordStack&) = delete;
  ShellRecordStack& operator=(const ShellRecordStack&) = delete;

  // False when the stack is full (or has no array).
  bool Push(uint64_t record);
  // False, with *record untouched, when the stack is empty.
  bool Pop(uint64_t* record);
  // The record `depth_from_top` below the top (0: the top); false when there is none.
  bool Peek(uint64_t* record, uint32_t depth_from_top = 0) const;

  uint32_t GetDepth() const { return depth_; }
  uint32_t GetCapacityWord() const { return records_.capacity_word; }

 private:
  KtOwnedArray<uint64_t> records_;
  uint32_t depth_ = 0;
};
