#pragma once
// Sorting of the draw commands of one pass node, as a job on the normal workers
// or inline on the calling thread.
#include <cstdint>

#include "kernel/draw_command_list.h"
#include "kernel/job.h"

struct KtDrawCommand;

// Sort modes. "Earlier" is the lower sequence number in the node; any mode
// outside 1-4 keeps list order.
enum : int32_t {
  kKtSortNone = 0,
  kKtSortAscendingLaterFirst = 1,     // key ascending, later command first among equal keys
  kKtSortDescendingLaterFirst = 2,    // key descending, later first
  kKtSortAscendingEarlierFirst = 3,   // key ascending, earlier first
  kKtSortDescendingEarlierFirst = 4,  // key descending, earlier first
};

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
  static uint64_t MakeKey(int32_t sort_mode, float sort_key, uint32_t sequence);
  // Sorts keys ascending as unsigned values, moving the pointers with them.
  // Modes other than 1-4 leave both arrays as they are.
  static void SortKeys(KtDrawCommand** commands, uint64_t* keys, int32_t count, int32_t sort_mode);

  KtDrawCommand** output() const { return output_; }
  int32_t sort_mode() const { return sort_mode_; }
  const KtDrawCommandList& list() const { return list_; }

 private:
  KtDrawCommand** output_ = nullptr;
  int32_t sort_mode_ = kKtSortNone;
  KtDrawCommandList list_;
};
