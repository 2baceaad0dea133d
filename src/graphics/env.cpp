#include "graphics/env.h"

#include <cstring>

#include "graphics/camera_block.h"
#include "graphics/env_sort_jobs.h"
#include "graphics/graphic_thread_hook.h"
#include "kernel/dynamic_packet.h"

const char* const kKtPassNodeNames[kKtPassCount] = {
    "SYSTEM_INIT", "INIT", "SHADOW", "GEOMETRY", "LIGHT", "COLOR", "RENDER", "DISPLAY", "DEBUG", "TERM", "SYSTEM_TERM",
};

namespace {

constexpr const char* kRootName = "ROOT";

// Nodes sorted inline keep up to this many keys on the stack; more take frame memory.
constexpr int32_t kStackKeys = 64;

KtPassNode MakeNode(const char* name, KtPassNode* parent, KtEnv* env) {
  KtPassNode node{};
  node.name = name;
  node.parent = parent;
  node.env = env;
  node.sort_mode = kKtPassDefaultSortMode;
  return node;
}

void SortInline(KtPassNode* node, KtDynamicPacket* packet) {
  const int32_t count = node->commands.count;
  int32_t filled = 0;
  for (KtDrawCommand* command = node->commands.first; command != nullptr && filled < count; command = command->next)
    node->sorted[filled++] = command;
  if (node->sort_mode < kKtSortAscendingLaterFirst || node->sort_mode > kKtSortDescendingEarlierFirst ||
      filled < 2)
    return;
  uint64_t stack_keys[kStackKeys];
  uint64_t* keys = stack_keys;
  if (filled > kStackKeys) {
    keys = packet != nullptr ? static_cast<uint64_t*>(packet->Alloc(sizeof(uint64_t) * filled)) : nullptr;
    if (keys == nullptr) return;  // no memory for keys: the node plays in gathering order
  }
  for (int32_t i = 0; i < filled; ++i)
    keys[i] = KtJobEnvQsort::MakeKey(node->sort_mode, node->sorted[i]->sort_key, node->sorted[i]->sequence);
  KtJobEnvQsort::SortKeys(node->sorted, keys, filled, node->sort_mode);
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

void ExecuteSubtree(const KtPassNode* node) {
  if (node->sorted != nullptr) {
    for (int32_t i = 0; i < node->commands.count; ++i) {
      const KtDrawCommand* command = node->sorted[i];
      if (command->callback != nullptr) command->callback(command);
    }
  } else {
    for (const KtDrawCommand* command = node->commands.first; command != nullptr; command = command->next)
      if (command->callback != nullptr) command->callback(command);
  }
  for (const KtPassNode* child = node->first_child; child != nullptr; child = child->next_sibling)
    ExecuteSubtree(child);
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
    *root_ = MakeNode(kRootName, nullptr, this);
    root_->first_child = passes_;
    for (int32_t i = 0; i < kKtPassCount; ++i) {
      passes_[i] = MakeNode(kKtPassNodeNames[i], root_, this);
      passes_[i].next_sibling = i + 1 < kKtPassCount ? &passes_[i + 1] : nullptr;
    }
  }
  InitRenderState();
}

KtPassNode* KtEnv::CreateNode(KtPassNode* parent, const char* name) {
  if (parent == nullptr || packet_ == nullptr) return nullptr;
  auto* node = static_cast<KtPassNode*>(packet_->Alloc(sizeof(KtPassNode)));
  if (node == nullptr) return nullptr;
  *node = MakeNode(name, parent, this);
  KtPassNode** link = &parent->first_child;
  while (*link != nullptr) link = &(*link)->next_sibling;
  *link = node;
  return node;
}

void KtEnv::AttachWorker(const KtEnv* main_env) {
  EndFrame();
  if (main_env == nullptr) return;
  root_ = main_env->root_;
  passes_ = main_env->passes_;
}

KtRenderState* KtEnv::InitRenderState() {
  auto* state = packet_ != nullptr ? static_cast<KtRenderState*>(packet_->Alloc(sizeof(KtRenderState))) : nullptr;
  if (state != nullptr) {
    *state = KtRenderState{};
    state->draw_callback = &KtEngineDefaultDrawCallback;
    state->depth_compare = 7;
    state->packet = packet_;
    if (!_ResetCameraAndScreen(state)) state = nullptr;
  }
  state_ = state;
  state_writable_ = state != nullptr;
  return state;
}

void KtEnv::EndFrame() {
  root_ = nullptr;
  passes_ = nullptr;
  commands_ = KtDrawCommandList{};
  state_ = nullptr;
  state_writable_ = 0;
  state_depth_ = 0;
}

void KtEnv::PushState() {
  // A pass that binds a colour target reads the camera's derived values; bring
  // them up to date once here rather than in every pushed copy.
  if (state_ != nullptr && (state_->flags & kKtStateCameraDirtyBits) != 0) {
    bool color_bound = false;
    for (int32_t slot = kKtRenderTargetColor0; slot < kKtRenderTargetDepth; ++slot)
      color_bound = color_bound || state_->render_targets[slot] != nullptr;
    if (color_bound) {
      UpdateProjection();
      UpdateViewProjection();
      UpdateFrustumTerms();
    }
  }
  if (state_depth_ < kStateStackSize) state_stack_[state_depth_] = state_;
  ++state_depth_;
  state_writable_ = 0;  // the saved block must stay as it is
}

void KtEnv::PopState() {
  if (state_depth_ <= 0) return;
  --state_depth_;
  if (state_depth_ < kStateStackSize) {
    state_ = state_stack_[state_depth_];
    state_writable_ = 0;
  }
}

KtRenderState* KtEnv::_WritableState() {
  if (state_ == nullptr) return InitRenderState();
  if (state_writable_) return state_;
  auto* copy = packet_ != nullptr ? static_cast<KtRenderState*>(packet_->Alloc(sizeof(KtRenderState))) : nullptr;
  if (copy == nullptr) return nullptr;
  *copy = *state_;
  copy->packet = packet_;
  copy->flags |= kKtStateCameraShared | kKtStateScreenShared;  // the original keeps pointing at them
  state_ = copy;
  state_writable_ = 1;
  return copy;
}

void KtEnv::SetRenderTarget(int32_t slot, void* target) {
  if (slot < 0 || slot >= kKtRenderTargetSlots) return;
  if (state_ != nullptr && state_->render_targets[slot] == target) return;
  if (KtRenderState* state = _WritableState()) state->render_targets[slot] = target;
  if (target != nullptr && (slot == kKtRenderTargetColor0 || slot == kKtRenderTargetDepth)) _TrackTargetSize(target);
}

void KtEnv::SetPassNode(KtPassNode* node) {
  if (state_ != nullptr && state_->pass_node == node) return;
  if (KtRenderState* state = _WritableState()) state->pass_node = node;
}

void KtEnv::SetDrawCallback(KtDrawCallback callback) {
  if (state_ != nullptr && state_->draw_callback == callback) return;
  if (KtRenderState* state = _WritableState()) state->draw_callback = callback;
}

void KtEnv::SetClearColor(float red, float green, float blue, float alpha) {
  const float color[4] = {red, green, blue, alpha};
  if (state_ != nullptr && std::memcmp(state_->clear_color, color, sizeof(color)) == 0) return;
  if (KtRenderState* state = _WritableState()) std::memcpy(state->clear_color, color, sizeof(color));
}

void KtEnv::SetDepthTest(int32_t enable, int32_t compare) {
  if (state_ != nullptr && state_->depth_test == enable && state_->depth_compare == compare) return;
  if (KtRenderState* state = _WritableState()) {
    state->depth_test = enable;
    state->depth_compare = compare;
  }
}

void KtEnv::SetDepthWrite(int32_t enable) {
  if (state_ != nullptr && state_->depth_write == enable) return;
  if (KtRenderState* state = _WritableState()) state->depth_write = enable;
}

KtDrawCommand* KtEnv::AddDrawCommand(KtPassNode* node, float sort_key, uint32_t payload_size) {
  if (root_ == nullptr || packet_ == nullptr) return nullptr;
  if (state_ == nullptr && InitRenderState() == nullptr) return nullptr;
  if (node == nullptr) node = state_->pass_node;
  if (node == nullptr) return nullptr;
  auto* command = static_cast<KtDrawCommand*>(packet_->Alloc(sizeof(KtDrawCommand) + uint64_t{payload_size}));
  if (command == nullptr) return nullptr;
  command->node = node;
  command->state = state_;
  command->callback = state_->draw_callback;
  command->sort_key = sort_key;
  command->sequence = 0;
  command->payload_size = payload_size;
  command->reserved = 0;
  KtDrawCommandListAppend(&commands_, command);
  state_writable_ = 0;  // the command keeps this block
  return command;
}

void KtEnv::GatherCommands(KtPassNode* root, const KtDrawCommandList* lists, int32_t count) {
  if (root == nullptr) return;
  for (int32_t i = 0; lists != nullptr && i < count; ++i) {
    KtDrawCommand* command = lists[i].first;
    for (int32_t n = 0; command != nullptr && n < lists[i].count; ++n) {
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

void KtEnv::ExecuteNodes(KtPassNode* root) {
  if (root != nullptr) ExecuteSubtree(root);
}

KtRenderState* KtEnv::SnapshotState() {
  if (state_ == nullptr || packet_ == nullptr) return nullptr;
  auto* copy = static_cast<KtRenderState*>(packet_->Alloc(sizeof(KtRenderState)));
  if (copy == nullptr) return nullptr;
  // Both now point at the same camera and screen blocks: whichever changes
  // them first copies them.
  state_->flags |= kKtStateCameraShared | kKtStateScreenShared;
  *copy = *state_;
  return copy;
}

KtRenderState* KtEnv::ExchangeState(KtRenderState* state) {
  KtRenderState* previous = state_;
  state_ = state;
  if (state != nullptr) state->packet = packet_;
  state_writable_ = 0;
  return previous;
}

KtPassNode* KtEnv::GetPassNode(int32_t pass) const {
  if (passes_ == nullptr || pass < 0 || pass >= kKtPassCount) return nullptr;
  return &passes_[pass];
}

KtPassNode* KtEnv::FindPassNode(const char* name) const {
  if (passes_ == nullptr || name == nullptr) return nullptr;
  for (int32_t i = 0; i < kKtPassCount; ++i)
    if (std::strcmp(passes_[i].name, name) == 0) return &passes_[i];
  return nullptr;
}
