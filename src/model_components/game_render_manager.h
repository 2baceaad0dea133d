#pragma once
// The game-level render objects that live for the whole run: in full the
// screen-pass object (a clear and a two-texture combine with two pixel
// shaders), the OffscreenManager (colour picking: its pass is drawn by the draw
// entries, stepped after each executed command list and at the end of each
// frame), the bloom manager with its half-size targets, and the shadow
// server's settings. Created once on the window thread after the resident data
// has loaded. It also sets the shadow server up (two cascades over 1-110,
// 0-0.15 and 0.1-0.3 of it; Destroy drops it). The bloom manager's targets
// are half the engine graphic server's display (none without a server).
#include <cstdint>

class BloomNdrManager;
class GameScreenPass;
class OffscreenManager;
struct KtRenderTarget;
struct KtEnv;
struct KtPassNode;
class Kt2Texture;

class GameRenderManager {
 public:
  // Once; later calls return the same object. The OffscreenManager stays
  // outside the task tree (it has no hooks that do anything): this object
  // alone owns it, so no tree teardown can free it under the frame's steps.
  static GameRenderManager* Create();
  static GameRenderManager* GetInstance();  // null before Create
  static void Destroy();  // tests

  // Never null once created (a manager without targets stays inactive).
  OffscreenManager* GetOffscreenManager() const { return offscreen_; }
  // Window thread: after each executed command list, and at the end of the frame.
  void OffscreenAfterExecute();
  void OffscreenEndFrame();

  // Never null once created.
  BloomNdrManager* GetBloomManager() const { return bloom_; }
  // The bloom pass of the draw entries: drawn while the bloom manager's mode
  // in effect is not 0 and both its targets exist.
  bool IsBloomActive() const;
  KtRenderTarget* GetBloomColorTarget() const;
  KtRenderTarget* GetBloomDepthTarget() const;
  // The bloom target's colour clear: the screen pass's colour target becomes
  // the bloom colour target, cleared to opaque black by one command of `node`
  // at `sort_key`. False (nothing recorded) without a bloom colour target.
  bool ClearBloomColor(KtEnv& env, KtPassNode* node, float sort_key);
  GameScreenPass* GetScreenPass() const { return screen_pass_; }
  // The screen-pass object's two passes (game_screen_pass.h): its colour
  // target cleared to opaque black by one command of `node`; `target` := its
  // colour target with `second` over it (1; 0 while it is disabled).
  void ClearTarget(KtEnv& env, KtPassNode* node, float sort_key);
  int32_t CombineTextures(KtEnv& env, KtRenderTarget* target, const Kt2Texture* second, KtPassNode* node);

  // The views' pass-node names of the alpha layers (game_render_manager_pass_names.cpp):
  // per view (0-2; any other view is view 0) its prefix "cam<v>_", and 17
  // names each of the alpha and HDR alpha layers: number 0 the bare name
  // ("cam0_alpha"), number k + 1 the name with k ("cam0_alpha0" ...
  // "cam0_alpha15", "cam2_alphaHdr15"), each with its name hash.
  static constexpr int32_t kPassNameCount = 17;
  static const char* GetPassPrefix(int32_t view);
  // Null for a number outside 0-16.
  static const char* GetAlphaPassName(int32_t view, int32_t number);
  static const char* GetAlphaHdrPassName(int32_t view, int32_t number);
  // 0 for a number outside 0-16.
  static uint32_t GetAlphaPassHash(int32_t view, int32_t number);
  static uint32_t GetAlphaHdrPassHash(int32_t view, int32_t number);
  // The 17 nodes of the view as the last children of the env's current pass
  // node (through `out`, 17 entries, when given); the number made (0 without
  // a current node).
  static int32_t CreateAlphaPassNodes(KtEnv& env, int32_t view, KtPassNode** out = nullptr);
  static int32_t CreateAlphaHdrPassNodes(KtEnv& env, int32_t view, KtPassNode** out = nullptr);
  // Nodes of `names` under `parent`, with `hashes` beside them (null, or a 0
  // among them: the name's hash is worked out); the number made.
  static int32_t CreatePassNodes(KtEnv& env, KtPassNode* parent, const char* const* names, const uint32_t* hashes,
                                 int32_t count, KtPassNode** out = nullptr);
  // The first of `count` nodes whose name hash is `hash`; null for none.
  static KtPassNode* FindPassNode(KtPassNode* const* nodes, int32_t count, uint32_t hash);

 private:
  GameRenderManager() = default;
  ~GameRenderManager();
  static void ConfigureShadows();

  OffscreenManager* offscreen_ = nullptr;
  BloomNdrManager* bloom_ = nullptr;
  GameScreenPass* screen_pass_ = nullptr;
};
