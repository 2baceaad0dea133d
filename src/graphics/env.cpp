#include "graphics/env.h"

#include <atomic>
#include <cstddef>
#include <cstring>

#include "graphics/camera_block.h"
#include "graphics/draw_execution.h"
#include "graphics/env_sort_jobs.h"
#include "graphics/graphic_thread_hook.h"
#include "kernel/dynamic_packet.h"
#include "kernel/string_hash.h"

const char* const kKtPassNodeNames[kKtPassCount] = {
    "SYSTEM_INIT", "INIT", "SHADOW", "GEOMETRY", "LIGHT", "COLOR", "RENDER", "DISPLAY", "DEBUG", "TERM", "SYSTEM_TERM",
};
const int32_t kKtPassNodeKinds[kKtPassCount] = {
    kKtSortNone,        kKtSortNone,        kKtSortSmallerFirst, kKtSortSmallerFirst, kKtSortNone, kKtSortNone,
    kKtSortLargerFirst, kKtSortLargerFirst, kKtSortLargerFirst,  kKtSortNone,         kKtSortNone,
};

namespace {

constexpr const char* kRootName = "ROOT";

// Nodes sorted inline keep up to this many keys on the stack; more take frame memory.
constexpr int32_t kStackKeys = 64;

KtPassNode MakeNode(const char* name, KtPassNode* parent, KtEnv* env, uint32_t hash, int32_t kind) {
  KtPassNode node{};
  node.name = name;
  node.parent = parent;
  node.env = env;
  node.sort_mode = kind;
  node.name_hash = hash != 0 ? hash : KtStringHash(name);
  return node;
}

void SortInline(KtPassNode* node, KtDynamicPacket* packet) {
  const int32_t count = node->commands.count;
  int32_t filled = 0;
  // The node's commands mostly run on in their environment's order, so the
  // one recorded a little later there is usually a little further on here.
  for (KtDrawCommand* command = node->commands.first; command != nullptr && filled < count; command = command->next) {
    __builtin_prefetch(command->ahead);
    node->sorted[filled++] = command;
  }
  if (node->sort_mode < kKtSortLargerFirst || node->sort_mode > kKtSortSmallerFirstLaterFirst || filled < 2)
    return;
  uint64_t stack_keys[kStackKeys];
  uint64_t* keys = stack_keys;
  void* scratch = nullptr;
  if (filled > kStackKeys) {
    keys = packet != nullptr ? static_cast<uint64_t*>(packet->Alloc(sizeof(uint64_t) * filled)) : nullptr;
    if (keys == nullptr) return;  // no memory for keys: the node plays in gathering order
    // Without scratch the keys are sorted by compares.
    if (filled >= kKtSortRadixMinimum) scratch = packet->Alloc(kKtSortScratchPerCommand * filled);
  }
  for (int32_t i = 0; i < filled; ++i)
    keys[i] = KtJobEnvQsort::MakeKey(node->sort_mode, node->sorted[i]->sort_key, node->sorted[i]->sequence);
  KtJobEnvQsort::SortKeys(node->sorted, keys, filled, node->sort_mode, scratch);
}

// Jobs started by one gathering, waited for before it returns.
struct StartedSorts {
  static constexpr int32_t kCapacity = 32;
  KtJobEnvQsort* jobs[kCapacity];
  int32_t count = 0;
};

void SortNode(KtPassNode* node, KtDynamicPacket* packet, StartedSorts* started) {
  node->sorted = nullptr;
  if (node->commands.count <= 0) return;
  node->sorted = packet != nullptr
                     ? static_cast<KtDrawCommand**>(packet->Alloc(sizeof(KtDrawCommand*) * node->commands.count))
                     : nullptr;
  if (node->sorted == nullptr) return;  // played in gathering order
  if (node->commands.count >= kKtEnvJobSortThreshold && started->count < StartedSorts::kCapacity) {
    if (KtJobEnvQsort* job = KtEnvStartSortJob(node->sorted, node->sort_mode, node->commands)) {
      started->jobs[started->count++] = job;
      return;
    }
  }
  SortInline(node, packet);
}

// A node, then its children's subtrees in order.
void SortSubtree(KtPassNode* node, KtDynamicPacket* packet, StartedSorts* started) {
  SortNode(node, packet, started);
  for (KtPassNode* child = node->first_child; child != nullptr; child = child->next_sibling)
    SortSubtree(child, packet, started);
}

// Sorted commands lie scattered over frame memory, and so do the blocks their
// snapshots point at. Each command is fetched in steps, a few commands before
// its turn, each step reading only pointers the step before brought in: the
// command; its pipeline; the pipeline's blocks; and last what the draw reads
// through them (the first stream's vertex data, which the draw copies, the
// first texture slot and the constant records). Deeper or longer chains
// measured slower: their own loads wait on memory.
constexpr int32_t kCommandAhead = 8, kPipelineAhead = 4, kBlocksAhead = 2, kRecordsAhead = 1;

[[gnu::always_inline]] inline void PrefetchConstants(const KtConstantList* list) {
  if (list == nullptr) return;
  for (uint32_t i = 0; i < list->count && i < 4; ++i) {
    const char* record = reinterpret_cast<const char*>(list->entries[i]);
    if (record == nullptr) continue;
    __builtin_prefetch(record);
    __builtin_prefetch(record + sizeof(KtConstantRecord) - 1);
  }
}

// Inlined by force: a function of loads and prefetches alone counts as free
// of side effects to GCC, which then drops the call and every prefetch in it.
[[gnu::always_inline]] inline void PrefetchAhead(KtDrawCommand* const* sorted, int32_t i, int32_t count,
                                                 KtIDrawResourceService& resources) {
  if (i + kCommandAhead < count) __builtin_prefetch(sorted[i + kCommandAhead]);
  if (i + kPipelineAhead < count) __builtin_prefetch(sorted[i + kPipelineAhead]->pipeline);
  if (i + kBlocksAhead < count) {
    if (const KtRenderPipeline* p = sorted[i + kBlocksAhead]->pipeline) {
      __builtin_prefetch(p->shaders);
      // The texture table (16 pointers, 16-byte aligned) spans up to three
      // lines, and the draw table up to two: the executor reads them whole.
      if (const char* table = reinterpret_cast<const char*>(p->textures)) {
        __builtin_prefetch(table);
        __builtin_prefetch(table + 64);
        __builtin_prefetch(table + sizeof(*p->textures) * kKtTextureSlots - 1);
      }
      if (const char* table = reinterpret_cast<const char*>(p->draws)) {
        __builtin_prefetch(table);
        __builtin_prefetch(table + sizeof(*p->draws) * kKtDrawSlots - 1);
      }
      __builtin_prefetch(p->streams);
      __builtin_prefetch(p->vertex_constants);
      __builtin_prefetch(p->pixel_constants);
      // The fixed state is compared whole, and the targets block by its slots
      // (its second half) whenever the block differs from the last one.
      __builtin_prefetch(p->fixed);
      if (const char* targets = reinterpret_cast<const char*>(p->targets))
        __builtin_prefetch(targets + offsetof(KtTargetBlock, targets));
    }
  }
  if (i + kRecordsAhead < count) {
    const KtRenderPipeline* p = sorted[i + kRecordsAhead]->pipeline;
    if (p == nullptr) return;
    // A stream record lies next to the stream table that holds it, so reading it costs no wait.
    const KtVertexStream* stream = p->streams != nullptr ? p->streams[0] : nullptr;
    // The resource items the draw looks its vertex buffers up in (a mesh's
    // streams mostly name one item, asked for once).
    if (p->streams != nullptr) {
      const void* asked = nullptr;
      for (int32_t s = 0; s < kKtStreamSlots; ++s) {
        const KtVertexStream* resource = p->streams[s];
        if (resource == nullptr || resource->kind != 1 || resource->data == nullptr || resource->data == asked) continue;
        asked = resource->data;
        resources.PrefetchStreamResource(static_cast<const Kt2ResourceItem*>(asked));
      }
    }
    if (stream != nullptr && stream->kind == 0 && stream->data != nullptr) {
      const char* data = static_cast<const char*>(stream->data);
      const uint32_t bytes = uint32_t{stream->stride} * stream->count;
      // Longer copies run long enough for the hardware prefetcher.
      if (bytes > 0 && bytes <= 256) {
        for (uint32_t at = 0; at < bytes; at += 64) __builtin_prefetch(data + at);
        __builtin_prefetch(data + bytes - 1);
      }
    }
    // A slot record's sampler description is made right behind it.
    if (p->textures != nullptr && p->textures[0] != nullptr) {
      __builtin_prefetch(p->textures[0]);
      __builtin_prefetch(reinterpret_cast<const char*>(p->textures[0]) + sizeof(KtTextureSlot) + sizeof(KtSamplerDesc) - 1);
    }
    if (p->draws != nullptr) __builtin_prefetch(p->draws[0]);
    PrefetchConstants(p->vertex_constants);
    PrefetchConstants(p->pixel_constants);
  }
}

int32_t ExecuteSubtree(KtPassNode* node) {
  int32_t drawn = 0;
  KtDrawExecutor& executor = KtDrawGetExecutor();
  KtIDrawResourceService& resources = KtDrawGetResourceService();
  auto run = [&drawn, &executor](KtDrawCommand* command) {
    // A command whose pipeline has no callback is skipped without counting.
    const KtDrawCallback callback = command->callback;
    if (callback == nullptr) return;
    if (callback == &KtEngineDefaultDrawCallback) {
      // The standard draw (what the callback does), without the call.
      executor.Apply(command->pipeline);
      executor.Draw(command->pipeline);
      ++drawn;
      return;
    }
    if (callback(command, command->pipeline, command->payload()) != 0) ++drawn;
    // Another callback may have bound anything on the context itself.
    if (!KtDrawIsEngineCallback(callback)) executor.ForgetBound();
  };
  if (node->sorted != nullptr) {
    KtDrawCommand* const* sorted = node->sorted;
    const int32_t count = node->commands.count;
    for (int32_t i = 0; i < count; ++i) {
      PrefetchAhead(sorted, i, count, resources);
      run(sorted[i]);
    }
  } else {
    int32_t n = 0;
    for (KtDrawCommand* command = node->commands.first; command != nullptr && n < node->commands.count;
         command = command->next, ++n)
      run(command);
  }
  for (KtPassNode* child = node->first_child; child != nullptr; child = child->next_sibling)
    drawn += ExecuteSubtree(child);
  return drawn;
}

}  // namespace

KtEnv::KtEnv(const char* name, KtDynamicPacket* packet) : name_(name), packet_(packet) {}

void KtEnv::BeginFrame() {
  EndFrame();
  auto* nodes =
      packet_ != nullptr ? static_cast<KtPassNode*>(packet_->Alloc(sizeof(KtPassNode) * (kKtPassCount + 1))) : nullptr;
  if (nodes != nullptr) {
    root_ = nodes;
    passes_ = nodes + 1;
    *root_ = MakeNode(kRootName, nullptr, this, 0, kKtSortNone);
    root_->first_child = passes_;
    for (int32_t i = 0; i < kKtPassCount; ++i) {
      passes_[i] = MakeNode(kKtPassNodeNames[i], root_, this, 0, kKtPassNodeKinds[i]);
      passes_[i].next_sibling = i + 1 < kKtPassCount ? &passes_[i + 1] : nullptr;
    }
  }
  InitRenderState();
}

KtPassNode* KtEnv::CreateNode(KtPassNode* parent, const char* name, uint32_t hash, int32_t kind) {
  if (parent == nullptr || packet_ == nullptr || name == nullptr) return nullptr;
  auto* node = static_cast<KtPassNode*>(packet_->Alloc(sizeof(KtPassNode)));
  if (node == nullptr) return nullptr;
  *node = MakeNode(name, parent, this, hash, kind);
  KtPassNode** link =
      appended_ != nullptr && appended_->parent == parent ? &appended_->next_sibling : &parent->first_child;
  while (*link != nullptr) link = &(*link)->next_sibling;
  *link = node;
  appended_ = node;
  return node;
}

void KtEnv::AttachWorker(const KtEnv* main_env) {
  _NextStateSerial();
  root_ = nullptr;
  passes_ = nullptr;
  appended_ = nullptr;
  commands_ = KtDrawCommandList{};
  _ForgetRecent();
  if (main_env == nullptr) return;
  root_ = main_env->root_;
  passes_ = main_env->passes_;
}

KtRenderState* KtEnv::InitRenderState() {
  auto* state = packet_ != nullptr ? static_cast<KtRenderState*>(packet_->Alloc(sizeof(KtRenderState))) : nullptr;
  if (state != nullptr && !state->Reset(packet_)) state = nullptr;
  state_ = state;
  _NextStateSerial();
  return state;
}

void KtEnv::EndFrame() {
  _NextStateSerial();
  root_ = nullptr;
  passes_ = nullptr;
  appended_ = nullptr;
  commands_ = KtDrawCommandList{};
  _ForgetRecent();
  saved_first_ = saved_last_ = nullptr;
  saved_count_ = 0;
  unsaved_pushes_ = 0;
  state_ = nullptr;
}

KtEnv* KtEnv::GetCurrent() { return KtGraphicGetCurrentEnv(); }

void KtEnv::_NextStateSerial() {
  // One count for every environment, so an environment made where another
  // was never repeats one of its serials.
  static std::atomic<uint64_t> serials{0};
  state_serial_ = serials.fetch_add(1, std::memory_order_relaxed) + 1;
}

namespace {

// The screen constants a push saves, with the twin entries that share each.
struct SavedScreen {
  int32_t main, half;
};
constexpr SavedScreen kSavedScreen[4] = {{kKtSystemVirtualScreen, kKtSystemVirtualScreenHalf},
                                         {kKtSystemRealScreen, kKtSystemRealScreenHalf},
                                         {kKtSystemViewport, kKtSystemViewportHalf},
                                         {kKtSystemHdr, kKtSystemHdrHalf}};

}  // namespace

void KtEnv::PushState() {
  if (state_ == nullptr) {
    ++unsaved_pushes_;
    return;
  }
  // A pass that binds a colour target reads the camera's derived values; bring
  // them up to date once here rather than in every saved copy.
  if ((state_->flags & kKtStateCameraDirtyBits) != 0) {
    bool color_bound = false;
    for (int32_t slot = kKtRenderTargetColor0; slot < kKtRenderTargetDepth; ++slot)
      color_bound = color_bound || state_->render_target(slot) != nullptr;
    if (color_bound) {
      UpdateProjection();
      UpdateViewProjection();
      UpdateFrustumTerms();
    }
  }
  auto* record = packet_ != nullptr ? static_cast<KtSavedState*>(packet_->Alloc(sizeof(KtSavedState))) : nullptr;
  if (record == nullptr) {
    ++unsaved_pushes_;
    return;
  }
  state_->flags |= kKtStatePipelineShared | kKtStateCameraShared | kKtStateScreenShared;
  state_->shared = ~uint32_t{0};
  record->state = *state_;
  // An index is 0 (none) or inside the constant table.
  const int32_t* indexes = KtSystemParamIndexes();
  const KtConstantRecord* const* table = state_->constants;
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t index = indexes[kSavedScreen[i].main];
    record->screen_entries[i] = table != nullptr && index > 0 ? table[index] : nullptr;
  }
  record->next = nullptr;
  record->previous = saved_last_;
  record->self = record;
  record->reserved = nullptr;
  if (saved_last_ != nullptr) {
    saved_last_->next = record;
  } else {
    saved_first_ = record;
  }
  saved_last_ = record;
  ++saved_count_;
}

void KtEnv::PopState() {
  if (unsaved_pushes_ > 0) {
    --unsaved_pushes_;
    return;
  }
  KtSavedState* record = saved_last_;
  if (record == nullptr) return;
  saved_last_ = record->previous;
  if (saved_last_ != nullptr) {
    saved_last_->next = nullptr;
  } else {
    saved_first_ = nullptr;
  }
  --saved_count_;
  if (state_ == nullptr) return;
  // The state keeps its identity; the constant table is shared and written in
  // place, so only the screen constants are put back.
  *state_ = record->state;
  const int32_t* indexes = KtSystemParamIndexes();
  auto restore = [this, indexes](int32_t which, const KtConstantRecord* record) {
    if (const int32_t index = indexes[which]) state_->constants[index] = record;
  };
  if (state_->constants != nullptr) {
    for (int32_t i = 0; i < 4; ++i) {
      restore(kSavedScreen[i].main, record->screen_entries[i]);
      restore(kSavedScreen[i].half, record->screen_entries[i]);
    }
    // The real screen size is also the screen constant.
    restore(kKtSystemScreen, record->screen_entries[1]);
    restore(kKtSystemScreenHalf, record->screen_entries[1]);
  }
  state_->flags |= kKtStateConstantsChanged;
}

void KtEnv::SetRenderTarget(int32_t slot, void* target) {
  if (state_ != nullptr && slot >= 0 && slot < kKtRenderTargetSlots) state_->SetRenderTarget(slot, target);
}
void KtEnv::SetDepthTargetReadOnly(int32_t on) {
  if (state_ != nullptr) state_->SetDepthTargetReadOnly(on);
}
void KtEnv::SetViewport(float left, float top, float right, float bottom) {
  if (state_ != nullptr) state_->SetViewport(left, top, right, bottom);
}
void KtEnv::SetScissor(float left, float top, float right, float bottom) {
  if (state_ != nullptr) state_->SetScissor(left, top, right, bottom);
}
void KtEnv::SetPassNode(KtPassNode* node) {
  if (state_ != nullptr) state_->SetPassNode(node);
}
void KtEnv::SetDrawCallback(KtDrawCallback callback) {
  if (state_ != nullptr) state_->SetDrawCallback(callback);
}
void KtEnv::SetClearColor(uint32_t packed) {
  if (state_ != nullptr) state_->SetClearColor(packed);
}
void KtEnv::SetClearColor(float red, float green, float blue, float alpha) {
  SetClearColor(KtPackColor(red, green, blue, alpha));
}
void KtEnv::SetDepthTest(int32_t enable, int32_t compare) {
  if (state_ != nullptr) state_->SetDepthTest(enable, compare);
}
void KtEnv::SetDepthWrite(int32_t enable) {
  if (state_ != nullptr) state_->SetDepthWrite(enable);
}
void KtEnv::SetVirtualScreen(float width, float height) {
  if (state_ != nullptr) state_->SetVirtualScreen(width, height);
}

KtDrawCommand* KtEnv::AddDrawCommand(KtPassNode* node, float sort_key, uint32_t payload_size) {
  if (root_ == nullptr || packet_ == nullptr) return nullptr;
  // A worker outside a draw job has no state: it records with a default one.
  if (state_ == nullptr && InitRenderState() == nullptr) return nullptr;
  if (node == nullptr) node = state_->pass_node;
  if (node == nullptr) return nullptr;
  // Out of frame memory the command is refused (the pool reports it once a frame).
  const KtRenderPipeline* pipeline = state_->Snapshot();
  if (pipeline == nullptr) return nullptr;
  auto* command = static_cast<KtDrawCommand*>(packet_->Alloc(sizeof(KtDrawCommand) + uint64_t{payload_size}));
  if (command == nullptr) return nullptr;
  command->node = node;
  command->pipeline = pipeline;
  command->callback = pipeline->callback;
  command->sort_key = sort_key;
  command->sequence = 0;
  command->payload_size = payload_size;
  command->reserved = 0;
  command->reserved2 = 0;
  command->ahead = nullptr;
  static_assert(sizeof(recent_) / sizeof(recent_[0]) == kKtDrawCommandAhead);
  KtDrawCommand*& behind = recent_[recent_next_++ % kKtDrawCommandAhead];
  if (behind != nullptr) behind->ahead = command;
  behind = command;
  KtDrawCommandListAppend(&commands_, command);
  return command;
}

void KtEnv::GatherCommands(KtPassNode* root, const KtDrawCommandList* lists, int32_t count) {
  if (root == nullptr) return;
  // Without lists: those of "main" and the six "thread" environments, in that order.
  KtDrawCommandList own[1 + kKtGraphicWorkerCount];
  if (lists == nullptr) {
    const KtGraphicThreadTables& tables = KtGraphicGetThreadTables();
    own[0] = tables.main_env != nullptr ? tables.main_env->commands() : KtDrawCommandList{};
    for (int32_t i = 0; i < kKtGraphicWorkerCount; ++i)
      own[i + 1] = tables.worker_envs[i] != nullptr ? tables.worker_envs[i]->commands() : KtDrawCommandList{};
    lists = own;
    count = 1 + kKtGraphicWorkerCount;
  }
  for (int32_t i = 0; lists != nullptr && i < count; ++i) {
    KtDrawCommand* command = lists[i].first;
    for (int32_t n = 0; command != nullptr && n < lists[i].count; ++n) {
      // Written below (its sequence and links): fetched for writing.
      __builtin_prefetch(command->ahead, 1);
      KtDrawCommand* next = command->next;
      if (KtPassNode* node = command->node) {
        command->sequence = static_cast<uint32_t>(node->commands.count);
        KtDrawCommandListAppend(&node->commands, command);
      }
      command = next;
    }
  }
  KtDynamicPacket* packet = KtGraphicGetCurrentPacket();
  if (packet == nullptr && root->env != nullptr) packet = root->env->packet();
  StartedSorts started;
  SortSubtree(root, packet, &started);
  for (int32_t i = 0; i < started.count; ++i) KtEnvWaitSortJob(started.jobs[i]);
}

int32_t KtEnv::ExecuteNodes(KtPassNode* root) {
  if (root == nullptr) {
    KtEnv* env = GetCurrent();
    root = env != nullptr ? env->root() : nullptr;
  }
  if (root == nullptr) return 0;
  // Temporary index data of the draws comes from the executing thread's frame memory.
  KtDynamicPacket* packet = KtGraphicGetCurrentPacket();
  if (packet == nullptr && root->env != nullptr) packet = root->env->packet();
  const bool bound_here = KtDrawBeginPlayback(packet);
  const int32_t drawn = ExecuteSubtree(root);
  KtDrawEndPlayback(bound_here);
  return drawn;
}

KtRenderState* KtEnv::SnapshotState() { return state_ != nullptr ? state_->Clone() : nullptr; }

KtRenderState* KtEnv::ExchangeState(KtRenderState* state) {
  KtRenderState* previous = state_;
  state_ = state;
  _NextStateSerial();
  if (state != nullptr) state->packet = packet_;
  return previous;
}

KtPassNode* KtEnv::GetPassNode(int32_t pass) const {
  if (passes_ == nullptr || pass < 0 || pass >= kKtPassCount) return nullptr;
  return &passes_[pass];
}

namespace {

// Depth first over `node`'s children and their descendants.
KtPassNode* FindBelow(KtPassNode* node, uint32_t hash) {
  for (KtPassNode* child = node->first_child; child != nullptr; child = child->next_sibling) {
    if (child->name_hash == hash) return child;
    if (KtPassNode* found = FindBelow(child, hash)) return found;
  }
  return nullptr;
}

}  // namespace

KtPassNode* KtEnv::FindPassNode(const char* name) const {
  if (root_ == nullptr || name == nullptr) return nullptr;
  return FindBelow(root_, KtStringHash(name));
}
