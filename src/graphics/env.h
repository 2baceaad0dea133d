#pragma once
// The render environment of one thread: it records draw commands into the
// frame's pass-node tree, with a current render state (render_state.h) and a
// saved-state stack. All of it lives in frame memory and is forgotten at the
// end of the frame. The main environment builds the tree; the workers' environments
// attach to it, so that their commands land in the same pass nodes.
#include <cstdint>

#include "graphics/draw_command.h"
#include "graphics/pass_node.h"
#include "graphics/render_state.h"
#include "kernel/engine_math.h"

class KtDynamicPacket;
struct KtCameraBlock;
struct KtScreenBlock;

// Nodes made without a kind sort with this one: larger key first, so a clear
// command (largest key) comes first, and equal keys in recording order.
constexpr int32_t kKtPassDefaultSortMode = kKtSortLargerFirst;

// Nodes with this many commands or more are sorted by a pooled job when one is
// free. Fewer sort inline in a few microseconds, less than the wake of a
// worker and the wait for it cost the gathering thread (a story scene's nodes
// hold tens of commands each).
constexpr int32_t kKtEnvJobSortThreshold = 256;

// One record of the saved-state stack (frame memory).
struct KtSavedState {
  KtRenderState state;                        // the fields at the push; every block now shared with the live state
  const KtConstantRecord* screen_entries[4];  // virtual, real, viewport and hdr screen parameters
  KtSavedState* next;
  KtSavedState* previous;
  KtSavedState* self;
  void* reserved;
};

struct KtEnv {
 public:
  // `name` is not copied.
  KtEnv(const char* name, KtDynamicPacket* packet);
  KtEnv(const KtEnv&) = delete;
  KtEnv& operator=(const KtEnv&) = delete;

  // The calling thread's environment (null on threads that record nothing).
  static KtEnv* GetCurrent();

  // Builds the frame's tree ("ROOT" and its eleven pass nodes), an empty command
  // list and a first render state. Without frame memory there is no tree and
  // nothing is recorded this frame.
  void BeginFrame();
  // A worker environment takes the main environment's tree for this frame and
  // starts an empty command list of its own; its state is left alone.
  void AttachWorker(const KtEnv* main_env);
  // A fresh default render state from the environment's frame memory, made current.
  KtRenderState* InitRenderState();
  // Forgets the tree, the command list, the state stack and the current state.
  void EndFrame();

  // PushState saves the current state's pointers (the state then shares every
  // block with the saved copy) and the four screen constants; PopState puts
  // them back into the same state object. Constants set in between stay set,
  // except the screen constants. A pop without a push does nothing.
  void PushState();
  void PopState();

  // Setters of the current state (KtRenderState has the full list); nothing
  // happens without a state.
  void SetRenderTarget(int32_t slot, void* target);
  void SetDepthTargetReadOnly(int32_t on);
  void SetViewport(float left, float top, float right, float bottom);
  void SetScissor(float left, float top, float right, float bottom);
  void SetPassNode(KtPassNode* node);
  void SetDrawCallback(KtDrawCallback callback);
  void SetDefaultDrawCallback() { SetDrawCallback(&KtEngineDefaultDrawCallback); }
  void SetClearColor(uint32_t packed);
  void SetClearColor(float red, float green, float blue, float alpha);
  void SetDepthTest(int32_t enable, int32_t compare);
  void SetDepthWrite(int32_t enable);
  void SetVirtualScreen(float width, float height);
  void SetVertexDeclaration(const void* declaration) {
    if (state_) state_->SetVertexDeclaration(declaration);
  }
  void SetVertexShader(const void* shader) {
    if (state_) state_->SetVertexShader(shader);
  }
  void SetPixelShader(const void* shader) {
    if (state_) state_->SetPixelShader(shader);
  }
  void SetStencilEnable(int32_t enable, int32_t back) {
    if (state_) state_->SetStencilEnable(enable, back);
  }
  void SetStencilFunc(int32_t compare, int32_t reference) {
    if (state_) state_->SetStencilFunc(compare, reference);
  }
  void SetStencilOp(int32_t fail, int32_t depth_fail, int32_t pass) {
    if (state_) state_->SetStencilOp(fail, depth_fail, pass);
  }
  void SetCullMode(int32_t cull) {
    if (state_) state_->SetCullMode(cull);
  }
  void SetBlendEnableTarget0(int32_t enable) { SetBlendEnable(0, enable); }
  void SetBlendEnable(int32_t target, int32_t enable) {
    if (state_) state_->SetBlendEnable(target, enable);
  }
  void SetBlendFactor(int32_t color_src, int32_t color_dst, int32_t alpha_src, int32_t alpha_dst) {
    if (state_) state_->SetBlendFactor(color_src, color_dst, alpha_src, alpha_dst);
  }
  void SetBlendOp(int32_t color_op, int32_t alpha_op) {
    if (state_) state_->SetBlendOp(color_op, alpha_op);
  }
  void SetAlphaBlend() {
    if (state_) state_->SetAlphaBlend();
  }
  void SetColorWriteMask(int32_t target, int32_t mask) {
    if (state_) state_->SetColorWriteMask(target, mask);
  }
  void ResetFixedState() {
    if (state_) state_->ResetFixedState();
  }
  void SetVertexStream(int32_t stream, const void* data, uint32_t stride, uint32_t count) {
    if (state_) state_->SetVertexStream(stream, data, stride, count);
  }
  void SetPrimitive(int32_t slot, int32_t type, uint32_t first, uint32_t count) {
    if (state_) state_->SetPrimitive(slot, type, first, count);
  }
  void SetInstancedPrimitive(int32_t slot, int32_t type, uint32_t first, uint32_t count, uint32_t instances) {
    if (state_) state_->SetInstancedPrimitive(slot, type, first, count, instances);
  }
  void SetTexture(int32_t slot, const void* texture) {
    if (state_) state_->SetTexture(slot, texture);
  }
  void SetSampler(int32_t slot, const KtSamplerDesc& desc) {
    if (state_) state_->SetSampler(slot, desc);
  }
  void SetTextureFilter(int32_t slot, int32_t filter) {
    if (state_) state_->SetTextureFilter(slot, filter);
  }
  void SetTextureAddress(int32_t slot, int32_t address) {
    if (state_) state_->SetTextureAddress(slot, address);
  }
  void SetTextureBorderColor(int32_t slot, int32_t border) {
    if (state_) state_->SetTextureBorderColor(slot, border);
  }
  void SetTextureCompareFunc(int32_t slot, int32_t code) {
    if (state_) state_->SetTextureCompareFunc(slot, code);
  }
  void SetIndexedPrimitive(int32_t slot, int32_t type, const void* indices, uint32_t first, uint32_t count,
                           int32_t wide) {
    if (state_) state_->SetIndexedPrimitive(slot, type, indices, first, count, wide);
  }
  void SetShaderFloat4(int32_t index, float x, float y, float z, float w) {
    if (state_) state_->SetConstantFloat4(index, x, y, z, w);
  }
  void SetShaderColor(int32_t index, uint32_t packed) {
    if (state_) state_->SetShaderColor(index, packed);
  }
  void SetConstantFloat(int32_t index, float x) {
    if (state_) state_->SetConstantFloat(index, x);
  }
  // Copy-on-write access for what no setter covers; null without a state or memory.
  KtRenderPipeline* GetWritablePipeline() { return state_ ? state_->GetWritablePipeline() : nullptr; }
  KtTargetBlock* GetWritableTargets() { return state_ ? state_->GetWritableTargets() : nullptr; }
  KtShaderSet* GetWritableShaderSet() { return state_ ? state_->GetWritableShaderSet() : nullptr; }
  KtTextureSlot** GetWritableTextureSlots() { return state_ ? state_->GetWritableTextureSlots() : nullptr; }
  KtTextureSlot* GetWritableTextureSlot(int32_t slot) {
    return state_ ? state_->GetWritableTextureSlot(slot) : nullptr;
  }
  // The current state for the setters no KtEnv form covers; null without one.
  KtRenderState* current_state() { return state_; }

  // Camera and screen of the current state (env_camera.cpp). SetProjection
  // marks projection, view x projection and frustum terms out of date unless
  // all five values are unchanged; SetViewMatrix stores the view and its
  // inverse (computed when null) and marks view x projection out of date. The
  // Update functions rebuild what is out of date and not kept by a keep bit
  // (kKtStateKeepProjection, kKtStateKeepFrustum).
  void SetProjection(float field_of_view, float near_z, float far_z, float aspect_x, float aspect_y);
  void SetViewMatrix(const KtMatrix& view, const KtMatrix* inverse_view);
  void UpdateProjection();
  void UpdateViewProjection();
  void UpdateFrustumTerms();
  // Screen width and height of the screen block and their constants; the
  // frustum terms follow them.
  void SetScreenSize(float width, float height);
  // Sets, then clears, bits of the current state's flags (the keep bits).
  void ChangeStateFlags(uint32_t set, uint32_t clear);
  // The blocks of the current state, copied first when shared; null without
  // frame memory. Writing them directly is how a user sets what no setter covers.
  KtCameraBlock* GetWritableCamera();
  KtScreenBlock* GetWritableScreen();
  // Read-only views; null without a state.
  const KtCameraBlock* camera() const;
  const KtScreenBlock* screen() const;
  uint32_t state_flags() const;

  // Appends a command for `node` (null: the current state's pass node) with
  // `payload_size` bytes of payload after it, keeping a snapshot of the current
  // state's pipeline (a default state is made when there is none). Null
  // (nothing recorded) when there is no tree, no node or no frame memory left.
  KtDrawCommand* AddDrawCommand(KtPassNode* node, float sort_key, uint32_t payload_size);

  // Moves the commands of `count` lists (main environment first; null: the
  // lists of "main" and the six "thread" environments) into their
  // pass nodes, numbering each with its node's count at that moment, then
  // sorts every node of the tree. Sort buffers come from the calling thread's
  // frame memory (the tree's environment's when the thread has none).
  static void GatherCommands(KtPassNode* root, const KtDrawCommandList* lists, int32_t count);
  // Runs the tree depth first (null: the calling thread's environment's),
  // each node's commands in sorted order, calling each command's callback with
  // the engine executor bound to the graphic server's deferred context (or to
  // what a test bound). Returns the number of callbacks that returned nonzero.
  static int32_t ExecuteNodes(KtPassNode* root);

  // A clone of the current state (shares every block, owns a copy of the
  // constant table), or null. Draw jobs take one when they are posted.
  KtRenderState* SnapshotState();
  // Takes `state` as the current state (its copies now come from this
  // environment's frame memory) and returns the previous one.
  KtRenderState* ExchangeState(KtRenderState* state);

  const char* name() const { return name_; }
  KtDynamicPacket* packet() const { return packet_; }
  KtPassNode* root() const { return root_; }
  // Pass node `pass` (kKtPassSystemInit .. kKtPassSystemTerm), or null.
  KtPassNode* GetPassNode(int32_t pass) const;
  // The first node named `name` (compared by name hash) among the pass nodes
  // and, depth first, their descendants; ROOT itself is not compared.
  KtPassNode* FindPassNode(const char* name) const;
  // A node named `name` (not copied) from this frame's memory, appended as the
  // last child of `parent`; null without frame memory or parent. `hash` 0 is
  // computed from the name; `kind` is the node's sort mode.
  KtPassNode* CreateNode(KtPassNode* parent, const char* name, uint32_t hash, int32_t kind);
  KtPassNode* CreateNode(KtPassNode* parent, const char* name) {
    return CreateNode(parent, name, 0, kKtPassDefaultSortMode);
  }
  const KtDrawCommandList& commands() const { return commands_; }
  const KtRenderState* state() const { return state_; }
  int32_t state_depth() const { return saved_count_ + unsaved_pushes_; }
  // A new value, never handed out before in the process, whenever the
  // environment begins, joins or ends a frame or takes another state. While
  // it stays the same, the current state is the same object within one
  // frame, so a constant record its table held earlier is still that
  // immutable record (frame memory is only reused frames later): a caller
  // may remember records it saw under one serial and trust them.
  uint64_t state_serial() const { return state_serial_; }

 private:
  const char* name_;
  KtDynamicPacket* packet_;
  KtPassNode* root_ = nullptr;
  KtPassNode* passes_ = nullptr;  // kKtPassCount nodes
  KtDrawCommandList commands_;
  // The last kKtDrawCommandAhead commands recorded, the oldest at
  // recent_next_ % kKtDrawCommandAhead: each new one becomes its `ahead`.
  KtDrawCommand* recent_[16] = {};
  uint32_t recent_next_ = 0;
  void _ForgetRecent() {
    for (KtDrawCommand*& command : recent_) command = nullptr;
    recent_next_ = 0;
  }
  KtSavedState* saved_first_ = nullptr;
  KtSavedState* saved_last_ = nullptr;
  int32_t saved_count_ = 0;
  int32_t unsaved_pushes_ = 0;  // pushes that found no frame memory; their pops restore nothing
  KtRenderState* state_ = nullptr;
  uint64_t state_serial_ = 0;
  void _NextStateSerial();
  // The node CreateNode last appended this frame: a node is never unlinked,
  // so its parent's list goes on from there and the next child of the same
  // parent need not walk the siblings before it.
  KtPassNode* appended_ = nullptr;
};

// Pooled sort jobs of the environments (the "Env" module makes and deletes
// them). Without them every node is sorted inline.
void KtEnvCreateSortJobs();
void KtEnvDeleteSortJobs();
int32_t KtEnvSortJobCount();
