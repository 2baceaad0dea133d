#pragma once
// The few calls the kernel makes into layers built on top of it (graphics core,
// text layer, file server). Those layers install their functions here when they
// start (graphics: KtGraphicsInstallBridge, and so on); until then every entry is
// null and the kernel skips the call, which is also what kernel tests rely on.
#include <cstdint>

struct KtEnv;          // render environment of one thread (graphics core)
struct KtRenderState;  // one render-state block (graphics core)
struct KtDrawCommand;  // one recorded draw command (graphics core)

struct KtEngineBridge {
  // --- graphics core ---
  // The calling thread's render environment, or null.
  KtEnv* (*current_env)() = nullptr;
  void (*push_state)(KtEnv* env) = nullptr;
  void (*pop_state)(KtEnv* env) = nullptr;
  // The root task's default phase-3 drawing: render targets, "RENDER" pass node,
  // and the clear command that the two flags ask for.
  void (*draw_root_phase3)(KtEnv* env, int32_t clear_color, int32_t clear_depth) = nullptr;
  // A copy of the calling thread's current render state in its frame memory.
  KtRenderState* (*snapshot_render_state)() = nullptr;
  // The calling thread's environment takes `state` as its current render state;
  // returns the state it had.
  KtRenderState* (*exchange_render_state)(KtRenderState* state) = nullptr;
  // Draw-command record accessors used by the command sort.
  uint32_t (*command_sequence)(const KtDrawCommand* command) = nullptr;
  float (*command_sort_key)(const KtDrawCommand* command) = nullptr;
  KtDrawCommand* (*command_next)(const KtDrawCommand* command) = nullptr;
  // Video resource manager: release mode (0 at once, 2 deferred).
  void (*set_release_mode)(int32_t mode) = nullptr;

  // --- text layer ---
  // A copy of the calling thread's text-drawing state (in its frame memory), and
  // the worker side: take a copy as the thread's state with its counters cleared.
  void* (*snapshot_text_state)() = nullptr;
  void (*apply_text_state)(const void* snapshot) = nullptr;
  // The end of every frame: the per-frame text counters start again.
  void (*reset_text_frame)() = nullptr;

  // --- file server ---
  // One pass of the file server's load chain.
  void (*update_file_server)() = nullptr;

  // --- game server ---
  // Filled by the game server when it is created.
  // The quit flag (set once the game window is destroyed); null reads as "not requested".
  bool (*is_quit_requested)() = nullptr;
  // The last frame before the soft-final module pass: begin frame, end frame with
  // sync mode 1, then windowed mode applied at once.
  void (*run_final_frame)() = nullptr;
};

// The one bridge of the process. Layers fill their entries at start-up, before
// threads run; afterwards it is only read.
KtEngineBridge& KtGetEngineBridge();
