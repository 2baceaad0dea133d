#pragma once
// The few calls the kernel makes into layers built on top of it (graphics core,
// text layer, file server). Those layers install their functions here when they
// start (graphics: KtGraphicsInstallBridge, and so on); until then every entry is
// null and the kernel skips the call, which is also what kernel tests rely on.
#include <cstdint>

struct KtEnv;              // render environment of one thread (graphics core)
struct KtRenderState;      // one render-state block (graphics core)
struct KtDrawCommand;      // one recorded draw command (graphics core)
struct KtPassNode;         // a node of the frame's pass-node tree (graphics core)
struct KtRenderTarget;     // a render target of the graphic server (graphics core)
struct KtDrawCommandList;  // kernel/job_env_qsort.h
class KtDynamicPacket;     // kernel/dynamic_packet.h
struct KtGameServerParameters;  // kernel/game_server.h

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

  // The game server's render environments and frame memory (graphics core).
  // The graphics thread hook (slot 0): binds each engine thread to its environment.
  void (*thread_hook)(int32_t hook_type, int32_t phase, void* data) = nullptr;
  // A render environment named `name` (not copied) over a thread's frame memory, and its deletion.
  KtEnv* (*create_env)(const char* name, KtDynamicPacket* packet) = nullptr;
  void (*destroy_env)(KtEnv* env) = nullptr;
  // The tables the thread hook hands out (window thread, video thread, draw workers).
  void (*set_thread_environments)(KtEnv* main_env, KtDynamicPacket* main_packet, KtDynamicPacket* video_packet,
                                  KtEnv* const* worker_envs, KtDynamicPacket* const* worker_packets,
                                  int32_t worker_count) = nullptr;
  // Binds the calling thread to an environment and its frame memory (slot 0: the window thread).
  void (*bind_thread)(KtEnv* env, KtDynamicPacket* packet, int32_t slot) = nullptr;
  // KtEnv's frame steps: build the pass-node tree, attach a worker to the main
  // environment's tree, take a first render state, forget the frame.
  void (*env_begin_frame)(KtEnv* env) = nullptr;
  void (*env_attach_worker)(KtEnv* worker, KtEnv* main_env) = nullptr;
  void (*env_init_render_state)(KtEnv* env) = nullptr;
  void (*env_end_frame)(KtEnv* env) = nullptr;
  // The frame's pass-node root, and the command list the environment recorded this frame.
  KtPassNode* (*env_root)(KtEnv* env) = nullptr;
  void (*env_commands)(KtEnv* env, KtDrawCommandList* out) = nullptr;
  // End of frame: render target 0 := the display colour target, targets 1-3
  // none, depth := the display depth target, current pass node := "DEBUG".
  void (*begin_display_drawing)(KtEnv* env, KtRenderTarget* color, KtRenderTarget* depth) = nullptr;
  // The letterboxed copy of the frame target into the back buffer (into
  // "SYSTEM_TERM"): a black clear, then a textured rectangle inset by `c`
  // left and right and `d` top and bottom (in clip-space halves).
  void (*draw_letterbox)(KtEnv* env, KtRenderTarget* frame, KtRenderTarget* display, float c, float d) = nullptr;
  // Video thread: gather `count` command lists into their pass nodes and sort
  // them, then play the tree back.
  void (*gather_commands)(KtPassNode* root, const KtDrawCommandList* lists, int32_t count) = nullptr;
  void (*execute_nodes)(KtPassNode* root) = nullptr;
  // Video thread, before each playback: the environment-attribute packets start again.
  void (*reset_attribute_packets)() = nullptr;
  // Video resource manager: started at server creation; its deferred-release
  // queues rotate at the end of every frame.
  void (*activate_video_resources)() = nullptr;
  void (*rotate_video_resources)() = nullptr;
  // Deferred release of memory and objects the render thread may still read
  // (kernel/deferred_release.h wraps these; null entries release at once).
  void (*defer_free_memory)(void* block) = nullptr;
  void (*defer_destroy)(void* object, void (*destroy)(void* object)) = nullptr;
  bool (*has_pending_releases)() = nullptr;

  // --- text layer ---
  // A copy of the calling thread's text-drawing state (in its frame memory), and
  // the worker side: take a copy as the thread's state with its counters cleared.
  void* (*snapshot_text_state)() = nullptr;
  void (*apply_text_state)(const void* snapshot) = nullptr;
  // The end of every frame: the per-frame text counters start again.
  void (*reset_text_frame)() = nullptr;
  // End of frame, window thread: draws the thread's queued texts into the current pass node.
  void (*flush_text)() = nullptr;

  // --- file server ---
  // One pass of the file server's load chain.
  void (*update_file_server)() = nullptr;
  // One step of the sound and file middleware's server processing.
  void (*run_middleware_server)() = nullptr;
  // Start-up, before the servers: the file layer takes its settings from the
  // parameters (host_root already replaced by the data path).
  void (*prepare_file_system)(const KtGameServerParameters& parameters) = nullptr;
  // The file server's creation: the middleware file system starts and the
  // partition archives of the parameters are bound.
  void (*create_file_server)(const KtGameServerParameters& parameters) = nullptr;

  // --- model renderer ---
  // Start of every frame: the model renderer's frame counter + 1.
  void (*model_begin_frame)() = nullptr;
  // End of every frame: the model renderer's end-of-frame work.
  void (*model_end_frame)() = nullptr;
  // The start-up record's model-renderer switch (0: compute skinning, else stream-output skinning).
  void (*set_model_switch)(int32_t value) = nullptr;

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
