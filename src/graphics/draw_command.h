#pragma once
// A recorded draw command: the snapshot of the render state's pipeline and the
// callback current when it was added, its pass node, its sort key and the
// payload that follows it in frame memory.
#include <cstdint>

#include "graphics/render_state.h"
#include "kernel/draw_command_list.h"

// Commands its environment records this far apart are linked by `ahead`.
constexpr uint32_t kKtDrawCommandAhead = 16;

struct KtDrawCommand {
  KtDrawCommand* next;  // recording list, then the pass node's list
  KtPassNode* node;
  const KtRenderPipeline* pipeline;  // never changed after the snapshot
  KtDrawCallback callback;
  // The command its environment recorded kKtDrawCommandAhead after this one
  // (null until then). Gathering walks the recording lists, whose commands lie
  // scattered over frame memory, and fetches this one early: only a hint,
  // never read through.
  KtDrawCommand* ahead;
  float sort_key;
  uint32_t sequence;  // the node's command count when the command was gathered
  uint32_t payload_size;
  uint32_t reserved;
  uint64_t reserved2;

  void* payload() { return this + 1; }
  const void* payload() const { return this + 1; }
};
static_assert(sizeof(KtDrawCommand) % 16 == 0, "the payload stays 16-byte aligned");

// Appends a command at the end of a list.
inline void KtDrawCommandListAppend(KtDrawCommandList* list, KtDrawCommand* command) {
  command->next = nullptr;
  if (list->last != nullptr) {
    list->last->next = command;
  } else {
    list->first = command;
  }
  list->last = command;
  ++list->count;
}
