#pragma once
// Sorting of the draw commands of one pass node, as a job on the normal workers
// or inline on the calling thread.
#include <bit>
#include <cstdint>

#include "kernel/draw_command_list.h"
#include "kernel/job.h"

struct KtDrawCommand;

// Sort modes, the kinds of the pass nodes. "Earlier" is the lower sequence
// number in the node (recording order after gathering); any mode outside 1-4
// keeps list order. The 64-bit keys are sorted descending: a clear recorded
// with the largest key runs first in a node of kind 1, translucent geometry
// keyed by its view depth runs back to front in kind 1 and opaque geometry
// front to back in kind 2, and 2D items recorded with equal keys keep their
// recording order in both.
enum : int32_t {
  kKtSortNone = 0,
  kKtSortLargerFirst = 1,             // larger key first, equal keys in recording order
  kKtSortSmallerFirst = 2,            // smaller key first, equal keys in recording order
  kKtSortLargerFirstLaterFirst = 3,   // larger key first, equal keys in reverse recording order
  kKtSortSmallerFirstLaterFirst = 4,  // smaller key first, equal keys in reverse recording order
};

// Scratch bytes per command of a sort by bytes, and the fewest commands sorted so.
constexpr uint64_t kKtSortScratchPerCommand = 16;
constexpr int32_t kKtSortRadixMinimum = 256;

class KtJobEnvQsort : public KtJob {
 public:
  KtJobEnvQsort();
  // Waits for a pushed sort before the job goes away.
  ~KtJobEnvQsort() override { Wait(1); }

  void Execute() override { Sort(); }

  // Fills the job and pushes it (yielding while waiting).
  static uint64_t Start(KtJobEnvQsort* job, KtDrawCommand** output, int32_t sort_mode, const KtDrawCommandList& list,
                        int32_t wait);
  void SetArguments(KtDrawCommand** output, int32_t sort_mode, const KtDrawCommandList& list);
  // Writes the node's commands in sorted order to the output array.
  void Sort() { SortCommands(output_, sort_mode_, list_); }

  // The same sort without a job, for the render environment's small nodes.
  static void SortCommands(KtDrawCommand** output, int32_t sort_mode, const KtDrawCommandList& list);

  // 64-bit key of a command for a sort mode; 0 for modes that do not sort.
  static uint64_t MakeKey(int32_t sort_mode, const KtDrawCommand* command);
  // Inline: a node's sort makes one for every command in it.
  static uint64_t MakeKey(int32_t sort_mode, float sort_key, uint32_t sequence) {
    uint32_t high;
    uint32_t low;
    switch (sort_mode) {
      case 1:
        high = _AscendingHigh(sort_key);
        low = 0x7FFFFFFFu - sequence;
        break;
      case 2:
        high = ~_AscendingHigh(sort_key);
        low = 0x7FFFFFFFu - sequence;
        break;
      case 3:
        high = _AscendingHigh(sort_key);
        low = sequence;
        break;
      case 4:
        high = ~_AscendingHigh(sort_key);
        low = sequence;
        break;
      default:
        return 0;
    }
    return (static_cast<uint64_t>(high) << 32) | low;
  }
  // Sorts keys descending as unsigned values, moving the pointers with them.
  // Modes other than 1-4 leave both arrays as they are. With `scratch`
  // (kKtSortScratchPerCommand bytes per command) a large array is sorted by
  // bytes instead of compares; equal keys may then keep another order.
  static void SortKeys(KtDrawCommand** commands, uint64_t* keys, int32_t count, int32_t sort_mode,
                       void* scratch = nullptr);

  KtDrawCommand** output() const { return output_; }
  int32_t sort_mode() const { return sort_mode_; }
  const KtDrawCommandList& list() const { return list_; }

 private:
  // Grows with the key (larger keys first); NaN and negative values take the
  // ~bits branch. Its complement shrinks as the key grows (smaller keys
  // first), so that -0.0 ranks with +0.0 (xor-ing the bits alone would put
  // -0.0 after every negative key).
  static uint32_t _AscendingHigh(float key) {
    const uint32_t bits = std::bit_cast<uint32_t>(key);
    return key >= 0.0f ? (bits | 0x80000000u) : ~bits;
  }

  KtDrawCommand** output_ = nullptr;
  int32_t sort_mode_ = kKtSortNone;
  KtDrawCommandList list_;
};
