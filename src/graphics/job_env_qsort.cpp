#include "graphics/job_env_qsort.h"

#include <cstring>
#include <utility>

#include "graphics/draw_command.h"
#include "kernel/heap.h"

namespace {

// Nodes up to this size keep their keys on the stack; larger ones take a block
// of the Kernel heap, so that a huge node cannot run the worker's stack over.
constexpr int32_t kStackKeys = 512;

// Ranges this short are sorted by insertion: a node's keys mostly come
// nearly in order (their low halves are the gathering order), and the
// partitions' calls and mispredicted compares cost more than the few moves.
constexpr int32_t kInsertionMaximum = 16;

// Largest key first, by insertion. Keys are unique in a node, so the order is
// the one any sort gives.
void InsertionSort(KtDrawCommand** commands, uint64_t* keys, int32_t low, int32_t high) {
  for (int32_t i = low + 1; i <= high; ++i) {
    const uint64_t key = keys[i];
    if (keys[i - 1] >= key) continue;
    KtDrawCommand* const command = commands[i];
    int32_t j = i;
    do {
      keys[j] = keys[j - 1];
      commands[j] = commands[j - 1];
      --j;
    } while (j > low && keys[j - 1] < key);
    keys[j] = key;
    commands[j] = command;
  }
}

// Hoare partition around the middle key, largest key first; recursion on the
// smaller side only, so the depth stays logarithmic.
void QuickSort(KtDrawCommand** commands, uint64_t* keys, int32_t low, int32_t high) {
  while (high - low >= kInsertionMaximum) {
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
  InsertionSort(commands, keys, low, high);
}

// Descending by bytes, least significant first (ascending on the complement);
// a byte every key shares takes no pass. Large nodes sort this way: a pass is
// a straight run over the arrays, where the quick sort's compares of spread
// keys mispredict. The result is the quick sort's, keys being unique in a node.
//
// The low halves of a node's keys are its sequence numbers (or their
// complement) in gathering order, so the arrays mostly come already ordered
// by them: strictly descending low halves make their four passes change
// nothing, strictly ascending ones make them a reversal. Both are seen while
// counting, and those passes are then skipped (reversing where needed).
void RadixSort(KtDrawCommand** commands, uint64_t* keys, int32_t count, KtDrawCommand** scratch_commands,
               uint64_t* scratch_keys) {
  uint32_t histogram[8][256] = {};
  bool descending = true, ascending = true;
  uint32_t previous_low = static_cast<uint32_t>(keys[0]);
  for (int32_t i = 0; i < count; ++i) {
    const uint64_t key = ~keys[i];
    for (int32_t b = 4; b < 8; ++b) ++histogram[b][(key >> (8 * b)) & 0xFF];
    const uint32_t low = static_cast<uint32_t>(keys[i]);
    if (i > 0) {
      descending = descending && low < previous_low;
      ascending = ascending && low > previous_low;
    }
    previous_low = low;
  }
  const bool low_ordered = descending || ascending;
  if (!low_ordered) {
    for (int32_t i = 0; i < count; ++i) {
      const uint64_t key = ~keys[i];
      for (int32_t b = 0; b < 4; ++b) ++histogram[b][(key >> (8 * b)) & 0xFF];
    }
  } else if (ascending && !descending) {
    for (int32_t i = 0, j = count - 1; i < j; ++i, --j) {
      std::swap(keys[i], keys[j]);
      std::swap(commands[i], commands[j]);
    }
  }
  KtDrawCommand** from_commands = commands;
  uint64_t* from_keys = keys;
  KtDrawCommand** to_commands = scratch_commands;
  uint64_t* to_keys = scratch_keys;
  for (int32_t b = low_ordered ? 4 : 0; b < 8; ++b) {
    const int32_t shift = 8 * b;
    if (histogram[b][(~from_keys[0] >> shift) & 0xFF] == static_cast<uint32_t>(count)) continue;
    uint32_t offsets[256];
    uint32_t sum = 0;
    for (int32_t d = 0; d < 256; ++d) {
      offsets[d] = sum;
      sum += histogram[b][d];
    }
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t at = offsets[(~from_keys[i] >> shift) & 0xFF]++;
      to_keys[at] = from_keys[i];
      to_commands[at] = from_commands[i];
    }
    std::swap(from_keys, to_keys);
    std::swap(from_commands, to_commands);
  }
  if (from_keys != keys) {
    std::memcpy(keys, from_keys, sizeof(*keys) * static_cast<size_t>(count));
    std::memcpy(static_cast<void*>(commands), from_commands, sizeof(*commands) * static_cast<size_t>(count));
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

uint64_t KtJobEnvQsort::MakeKey(int32_t sort_mode, const KtDrawCommand* command) {
  if (!IsSortingMode(sort_mode)) return 0;
  return MakeKey(sort_mode, command->sort_key, command->sequence);
}

void KtJobEnvQsort::SortKeys(KtDrawCommand** commands, uint64_t* keys, int32_t count, int32_t sort_mode,
                             void* scratch) {
  if (!IsSortingMode(sort_mode) || count < 2) return;
  if (scratch != nullptr && count >= kKtSortRadixMinimum) {
    auto* scratch_keys = static_cast<uint64_t*>(scratch);
    RadixSort(commands, keys, count, reinterpret_cast<KtDrawCommand**>(scratch_keys + count), scratch_keys);
    return;
  }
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
  void* scratch = nullptr;
  if (count > kStackKeys) {
    // The keys, then the radix sort's scratch (as many keys and pointers).
    keys = static_cast<uint64_t*>(
        KtHeapAlloc(kKtHeapKernel, static_cast<uint64_t>(count) * kKtSortScratchPerCommand + uint64_t(count) * 8, 8,
                    kKtHeapFront));
    // Without memory for the keys the node keeps its list order.
    if (keys == nullptr) return;
    scratch = keys + count;
  }
  for (int32_t i = 0; i < count; ++i) keys[i] = MakeKey(sort_mode, output[i]);
  SortKeys(output, keys, count, sort_mode, scratch);
  if (keys != stack_keys) KtHeapFree(keys);
}
