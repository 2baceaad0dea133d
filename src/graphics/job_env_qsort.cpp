#include "graphics/job_env_qsort.h"

#include <cstring>
#include <utility>

#include "graphics/draw_command.h"
#include "kernel/heap.h"

namespace {

// Nodes up to this size keep their keys on the stack; larger ones take a block
// of the Kernel heap, so that a huge node cannot run the worker's stack over.
constexpr int32_t kStackKeys = 512;

uint32_t FloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

// Grows with the key (larger keys first). NaN and negative values take the ~bits branch.
uint32_t AscendingHigh(float key) {
  const uint32_t bits = FloatBits(key);
  return key >= 0.0f ? (bits | 0x80000000u) : ~bits;
}

// Shrinks as the key grows (smaller keys first): the complement of the other
// half, so that -0.0 ranks with +0.0 (xor-ing the bits alone would put -0.0 after every negative key).
uint32_t DescendingHigh(float key) { return ~AscendingHigh(key); }

// Hoare partition around the middle key, largest key first; recursion on the
// smaller side only, so the depth stays logarithmic.
void QuickSort(KtDrawCommand** commands, uint64_t* keys, int32_t low, int32_t high) {
  while (low < high) {
    const uint64_t pivot = keys[low + (high - low) / 2];
    int32_t i = low;
    int32_t j = high;
    while (i <= j) {
      while (keys[i] > pivot) ++i;
      while (keys[j] < pivot) --j;
      if (i <= j) {
        std::swap(keys[i], keys[j]);
        std::swap(commands[i], commands[j]);
        ++i;
        --j;
      }
    }
    if (j - low < high - i) {
      QuickSort(commands, keys, low, j);
      low = i;
    } else {
      QuickSort(commands, keys, i, high);
      high = j;
    }
  }
}

bool IsSortingMode(int32_t mode) { return mode >= 1 && mode <= 4; }

}  // namespace

KtJobEnvQsort::KtJobEnvQsort() : KtJob("KtJobEnvQsort", kKtJobKindImmediate, kKtJobClassNormal, 0) {}

uint64_t KtJobEnvQsort::Start(KtJobEnvQsort* job, KtDrawCommand** output, int32_t sort_mode,
                              const KtDrawCommandList& list, int32_t wait) {
  job->SetArguments(output, sort_mode, list);
  return KtJobPush(job, wait, 1);
}

void KtJobEnvQsort::SetArguments(KtDrawCommand** output, int32_t sort_mode, const KtDrawCommandList& list) {
  output_ = output;
  sort_mode_ = sort_mode;
  list_ = list;
}

uint64_t KtJobEnvQsort::MakeKey(int32_t sort_mode, float sort_key, uint32_t sequence) {
  uint32_t high;
  uint32_t low;
  switch (sort_mode) {
    case 1:
      high = AscendingHigh(sort_key);
      low = 0x7FFFFFFFu - sequence;
      break;
    case 2:
      high = DescendingHigh(sort_key);
      low = 0x7FFFFFFFu - sequence;
      break;
    case 3:
      high = AscendingHigh(sort_key);
      low = sequence;
      break;
    case 4:
      high = DescendingHigh(sort_key);
      low = sequence;
      break;
    default:
      return 0;
  }
  return (static_cast<uint64_t>(high) << 32) | low;
}

uint64_t KtJobEnvQsort::MakeKey(int32_t sort_mode, const KtDrawCommand* command) {
  if (!IsSortingMode(sort_mode)) return 0;
  return MakeKey(sort_mode, command->sort_key, command->sequence);
}

void KtJobEnvQsort::SortKeys(KtDrawCommand** commands, uint64_t* keys, int32_t count, int32_t sort_mode) {
  if (!IsSortingMode(sort_mode) || count < 2) return;
  QuickSort(commands, keys, 0, count - 1);
}

void KtJobEnvQsort::SortCommands(KtDrawCommand** output, int32_t sort_mode, const KtDrawCommandList& list) {
  if (output == nullptr || list.count <= 0) return;

  // List order first; a list shorter than its count only fills what it has.
  int32_t count = 0;
  for (KtDrawCommand* command = list.first; command != nullptr && count < list.count;
       command = command->next)
    output[count++] = command;
  if (!IsSortingMode(sort_mode) || count < 2) return;

  uint64_t stack_keys[kStackKeys];
  uint64_t* keys = stack_keys;
  if (count > kStackKeys) {
    keys = static_cast<uint64_t*>(
        KtHeapAlloc(kKtHeapKernel, static_cast<uint64_t>(count) * sizeof(uint64_t), 8, kKtHeapFront));
    // Without memory for the keys the node keeps its list order.
    if (keys == nullptr) return;
  }
  for (int32_t i = 0; i < count; ++i) keys[i] = MakeKey(sort_mode, output[i]);
  SortKeys(output, keys, count, sort_mode);
  if (keys != stack_keys) KtHeapFree(keys);
}
