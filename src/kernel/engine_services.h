#pragma once
// The services through which the kernel calls the layers built on top of it
// (graphics core, text, files, model renderer), besides the module hooks and
// the servers of kernel/engine_servers.h. Each layer installs its service in
// its install function at start-up, before the engine's threads run. A service
// nobody installed is answered by a default that does nothing (or, for the
// deferred releases, releases at once), so the accessors never return null;
// KtGameServer::HardInit logs the services the game needs that are missing.
#include <cstdint>

struct KtEnv;             // render environment of one thread (graphics core)
struct KtRenderState;     // one render-state block (graphics core)
struct KtPassNode;        // a node of the frame's pass-node tree (graphics core)
struct KtRenderTarget;    // a render target of the graphic server (graphics core)
struct KtDrawCommandList;  // kernel/draw_command_list.h
struct KtTextState;       // one thread's text-drawing state (text layer)
struct KtGameServerParameters;  // kernel/game_server.h
class KtDynamicPacket;    // kernel/dynamic_packet.h

// The graphics core's render environments as the game server, the task tree,
// draw jobs and the video thread use them.
class KtIRenderService {
 public:
  virtual ~KtIRenderService() = default;

  // --- the calling thread ---
  // The calling thread's render environment, or null.
  virtual KtEnv* CurrentEnv() { return nullptr; }
  virtual void PushState(KtEnv* /*env*/) {}
  virtual void PopState(KtEnv* /*env*/) {}
  // A copy of the calling thread's current render state in its frame memory.
  virtual KtRenderState* SnapshotRenderState() { return nullptr; }
  // The calling thread's environment takes `state` as its current render state;
  // returns the state it had.
  virtual KtRenderState* ExchangeRenderState(KtRenderState* /*state*/) { return nullptr; }
  // The root task's default phase-3 drawing: render targets, "RENDER" pass node,
  // and the clear command that the two flags ask for.
  virtual void DrawRootPhase3(KtEnv* /*env*/, int32_t /*clear_color*/, int32_t /*clear_depth*/) {}

  // --- environments and threads (game server) ---
  // Thread hook of slot 0: binds each engine thread to its environment.
  virtual void OnThreadHook(int32_t /*hook_type*/, int32_t /*phase*/) {}
  // An environment named `name` (not copied) over a thread's frame memory, and its deletion.
  virtual KtEnv* CreateEnv(const char* /*name*/, KtDynamicPacket* /*packet*/) { return nullptr; }
  virtual void DestroyEnv(KtEnv* /*env*/) {}
  // The tables the thread hook hands out (window thread, video thread, draw workers).
  virtual void SetThreadEnvironments(KtEnv* /*main_env*/, KtDynamicPacket* /*main_packet*/,
                                     KtDynamicPacket* /*video_packet*/, KtEnv* const* /*worker_envs*/,
                                     KtDynamicPacket* const* /*worker_packets*/, int32_t /*worker_count*/) {}
  // Binds the calling thread to an environment and its frame memory (slot 0: the window thread).
  virtual void BindThread(KtEnv* /*env*/, KtDynamicPacket* /*packet*/, int32_t /*slot*/) {}
  // An environment's frame steps: build the pass-node tree, attach a worker to
  // the main environment's tree, take a first render state, forget the frame.
  virtual void BeginEnvFrame(KtEnv* /*env*/) {}
  virtual void AttachWorker(KtEnv* /*worker*/, KtEnv* /*main_env*/) {}
  virtual void InitRenderState(KtEnv* /*env*/) {}
  virtual void EndEnvFrame(KtEnv* /*env*/) {}
  // The frame's pass-node root, and the command list the environment recorded this frame.
  virtual KtPassNode* EnvRoot(KtEnv* /*env*/) { return nullptr; }
  virtual void EnvCommands(KtEnv* /*env*/, KtDrawCommandList* /*out*/) {}
  // End of frame: render target 0 := the display colour target, targets 1-3
  // none, depth := the display depth target, current pass node := "DEBUG".
  virtual void BeginDisplayDrawing(KtEnv* /*env*/, KtRenderTarget* /*color*/, KtRenderTarget* /*depth*/) {}
  // The letterboxed copy of the frame target into the back buffer (into
  // "SYSTEM_TERM"): a black clear, then a textured rectangle inset by `c`
  // left and right and `d` top and bottom (in clip-space halves).
  virtual void DrawLetterbox(KtEnv* /*env*/, KtRenderTarget* /*frame*/, KtRenderTarget* /*display*/, float /*c*/,
                             float /*d*/) {}

  // --- video thread ---
  // Before each playback: the environment-attribute packets start again.
  virtual void ResetAttributePackets() {}
  // Gathers `count` command lists into their pass nodes and sorts them, then plays the tree back.
  virtual void GatherCommands(KtPassNode* /*root*/, const KtDrawCommandList* /*lists*/, int32_t /*count*/) {}
  virtual void ExecuteNodes(KtPassNode* /*root*/) {}
};

// The graphics core's video resource manager: what the render thread may still
// read is released at the end of the second frame after its release.
class KtIVideoResourceService {
 public:
  virtual ~KtIVideoResourceService() = default;
  // 2 around the task server's deletion pass, 0 after it: the dead tasks'
  // releases made on that thread then go at once (they are no longer drawn).
  virtual void SetReleaseMode(int32_t /*mode*/) {}
  // Started at server creation; the deferred-release queues rotate at the end of every frame.
  virtual void Activate() {}
  virtual void Rotate() {}
  // kernel/deferred_release.h goes through these. The defaults release at once.
  virtual void DeferFree(void* block);
  virtual void DeferDestroy(void* object, void (*destroy)(void* object));
  virtual bool HasPendingReleases() { return false; }
};

// The text layer's per-thread drawing state.
class KtITextService {
 public:
  virtual ~KtITextService() = default;
  // A copy of the calling thread's text state (in its frame memory), or null,
  // and the draw worker's side: take a copy as the thread's state with its counters cleared.
  virtual KtTextState* SnapshotState() { return nullptr; }
  virtual void ApplyState(const KtTextState* /*snapshot*/) {}
  // End of frame, window thread: draws the thread's queued texts into the current pass node.
  virtual void Flush() {}
  // The end of every frame: the per-frame text counters start again.
  virtual void ResetFrame() {}
};

// The file layer: the middleware file system and the file server.
class KtIFileService {
 public:
  virtual ~KtIFileService() = default;
  // Start-up, before the servers: the file layer takes its settings from the
  // parameters (host_root already replaced by the data path).
  virtual void PrepareFileSystem(const KtGameServerParameters& /*parameters*/) {}
  // The file server's creation: the middleware file system starts and the
  // partition archives of the parameters are bound.
  virtual void CreateFileServer(const KtGameServerParameters& /*parameters*/) {}
  // One pass of the file server's load chain.
  virtual void UpdateFileServer() {}
  // One step of the sound and file middleware's server processing.
  virtual void RunMiddlewareServer() {}
};

// The model renderer's start-up settings (its frame work is a frame hook).
class KtIModelService {
 public:
  virtual ~KtIModelService() = default;
  // The start-up record's model-renderer switch (0: compute skinning, else stream-output skinning).
  virtual void SetSkinningSwitch(int32_t /*value*/) {}
};

// The services in force (null: not installed; the accessors below answer with the default).
struct KtEngineServices {
  KtIRenderService* render = nullptr;
  KtIVideoResourceService* video_resources = nullptr;
  KtITextService* text = nullptr;
  KtIFileService* file = nullptr;
  KtIModelService* model = nullptr;
};
KtEngineServices& KtGetEngineServices();

KtIRenderService& KtGetRenderService();
KtIVideoResourceService& KtGetVideoResourceService();
KtITextService& KtGetTextService();
KtIFileService& KtGetFileService();
KtIModelService& KtGetModelService();

// Logs (as warnings) each service the game needs that nobody installed; returns how many.
int32_t KtLogMissingServices();
// The same for one service of any layer: logs "service not installed: <name>"
// unless `installed`; returns 1 then, else 0.
int32_t KtLogMissingService(bool installed, const char* name);

// Work of the upper layers at the start and the end of every frame: the game
// server calls each registered hook, in registration order, at the end of
// BeginFrame and after the sound server's update in EndFrame.
class KtIFrameHook {
 public:
  virtual ~KtIFrameHook() = default;
  virtual void BeginFrame() {}
  virtual void EndFrame() {}
};

struct KtFrameHooks {
  static constexpr int32_t kCapacity = 8;
  KtIFrameHook* hooks[kCapacity] = {};
  int32_t count = 0;

  // False when the list is full; a hook already in the list is not added twice.
  bool Add(KtIFrameHook* hook);
  void Remove(KtIFrameHook* hook);
  void BeginFrame() const;
  void EndFrame() const;
};
KtFrameHooks& KtGetFrameHooks();
