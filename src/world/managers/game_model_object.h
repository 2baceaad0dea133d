#pragma once
// GameModelObject: the world's one wrapper around a drawn game model. It is a
// task that owns one Op::Model, builds it from a GameModelResource (at once,
// or on a low-class job worker under the package manager's resource lock),
// places it by position, Euler rotation and scale (or a matrix given
// directly), plays its animation layers with cross-fades and draws it in the
// frame's passes from its phase-3 hook. Holders (the stage, characters,
// objects, effects) keep one or more and drive them through the operations
// below, on the window thread. Nothing is drawn before the set-up is ready,
// after Kill, or while the start delay (two phase-2 hooks) runs.
//
//   GameModelManager* manager = GameModelManager::GetInstance();
//   GameModelObject* object = new GameModelObject(manager, &resource, manager->GetUpdater(),
//                                                 manager->GetSeaRenderer(), 256, 0);
//   object->SetPosition({0, 0, 5, 1});
//   object->PlayAnimation(walk, Kt2ModelAnimation::kLoop, 10.0f, -1.0f);
//   ...
//   object->Kill();  // the task tree frees it two frames later
#include <atomic>
#include <cstdint>

#include "kernel/engine_math.h"
#include "kernel/job.h"
#include "kernel/task.h"

class GameModelResource;
class Kt2ModelAnimation;
class Kt2ModelAnimationData;
class KtLightProbe;
struct Kt2ModelSceneTreeNode;

namespace Op {
class Model;
class ModelUpdater;
class ModelSeaRenderer;
}  // namespace Op

// What an object's passes call on its model. The real one
// (GameModelComponentDraw) draws through the model's components; tests put a
// recorder in its place. Every call here does nothing.
class GameModelDraw {
 public:
  virtual ~GameModelDraw() = default;
  // The model's own draw (passes 1, 2 and 9).
  virtual void Draw(Op::Model& /*model*/, const KtMatrix& /*world*/) {}
  // The draw in the model's flagged mode (pass 3).
  virtual void DrawFlagged(Op::Model& /*model*/, const KtMatrix& /*world*/) {}
  // The draw with the override record set (passes 4, 5, 7, 8, 9 and 10 in the alt-draw mode).
  virtual void DrawMasked(Op::Model& /*model*/, const KtMatrix& /*world*/) {}
  virtual void DrawHdrAlphaLayer(Op::Model& /*model*/, const KtMatrix& /*world*/) {}
  virtual void DrawAlphaLayer(Op::Model& /*model*/, const KtMatrix& /*world*/) {}
  virtual void DrawOffscreen(Op::Model& /*model*/, const KtMatrix& /*world*/) {}
  // `which` 0-2: the concentration view's three draws (passes 12-14).
  virtual void DrawConcentration(Op::Model& /*model*/, const KtMatrix& /*world*/, int32_t /*which*/) {}
  virtual void DrawBloom(Op::Model& /*model*/, const KtMatrix& /*world*/) {}
  virtual void DrawProjectionMap(Op::Model& /*model*/, const KtMatrix& /*world*/) {}
  // The model's attachments (draw-flag bit 0x100).
  virtual void DrawAttachments(Op::Model& /*model*/, const KtMatrix& /*world*/) {}
  // The model handed to the shadow server as a caster of this frame.
  virtual void PushShadowCaster(Op::Model& /*model*/, const KtMatrix& /*world*/) {}
  // The overlay flag around the draws of passes 9 and 10.
  virtual void SetOverlay(Op::Model& /*model*/, bool /*on*/) {}
  // The colour (and, in its fourth component, the scalar) of the model's scenes.
  virtual void SetSceneColor(Op::Model& /*model*/, const KtVector& /*colour*/) {}
};

// The draws through the model's components, on the environment current on
// the drawing thread (nothing without one).
class GameModelComponentDraw : public GameModelDraw {
 public:
  void Draw(Op::Model& model, const KtMatrix& world) override;
  void DrawFlagged(Op::Model& model, const KtMatrix& world) override;
  void DrawMasked(Op::Model& model, const KtMatrix& world) override;
  void DrawHdrAlphaLayer(Op::Model& model, const KtMatrix& world) override;
  void DrawAlphaLayer(Op::Model& model, const KtMatrix& world) override;
  void DrawOffscreen(Op::Model& model, const KtMatrix& world) override;
  void DrawConcentration(Op::Model& model, const KtMatrix& world, int32_t which) override;
  void DrawBloom(Op::Model& model, const KtMatrix& world) override;
  void DrawProjectionMap(Op::Model& model, const KtMatrix& world) override;
  void DrawAttachments(Op::Model& model, const KtMatrix& world) override;
  void PushShadowCaster(Op::Model& model, const KtMatrix& world) override;
  void SetOverlay(Op::Model& model, bool on) override;
  void SetSceneColor(Op::Model& model, const KtVector& colour) override;
  // The process's one instance.
  static GameModelComponentDraw* GetInstance();
};

// What an object asks of the frame's views (the game's: GameModelFrameViews).
// The defaults here: view 0, a projection that keeps the point (w 1),
// cameras facing yaw 0.
class GameModelViews {
 public:
  virtual ~GameModelViews() = default;
  // The view being drawn (0-2).
  virtual int32_t GetCurrentView() { return 0; }
  // The order number the view's models cull with.
  virtual int32_t GetViewOrder(int32_t view) { return view; }
  // The point through the current view's view-projection (x, y, z, w).
  virtual KtVector ProjectToCurrentView(const KtVector& point) { return {point.x, point.y, point.z, 1.0f}; }
  // The yaw of view `view`'s camera, degrees.
  virtual float GetCameraYaw(int32_t /*view*/) { return 0.0f; }
};

class GameModelObject : public KtTask {
 public:
  // Draw-flag bits.
  enum : uint32_t {
    kDrawVisible = 0x1,
    kDrawOpaque = 0x2,
    kDrawHdrAlpha = 0x4,  // passes 4 and 5
    kDrawAlpha = 0x8,     // passes 7 and 8
    kDrawShadowCaster = 0x10,
    kDrawSpare1 = 0x20,
    kDrawSpare2 = 0x40,
    kDrawCollisionDebug = 0x80,
    kDrawAttachments = 0x100,
    kDrawSpare3 = 0x200,
    kDrawBoundsDebug = 0x400,
    kDefaultDrawFlags = 31,
  };
  // The holders' name for bit 0 (the model is shown).
  static constexpr uint32_t kFlagShown = kDrawVisible;
  static constexpr int32_t kViewCount = 3;
  static constexpr int32_t kStartDelay = 2;
  static constexpr float kScreenWidth = 1920.0f;
  static constexpr float kScreenHeight = 1080.0f;

  // The object's position in one view: screen pixels of the 1920 x 1080
  // screen, and the depth (the projected w).
  struct ScreenPosition {
    float x = 0.0f, y = 0.0f, depth = 0.0f;
  };
  // Where the model stands: position, rotation (Euler angles in radians) and
  // scale, each (x, y, z, 1).
  struct Transform {
    float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float scale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  };
  // Handed to the model's projection-map component every frame.
  struct ProjectionMap {
    uint32_t enabled = 0;
    const void* texture = nullptr;
    KtVector rows[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float alpha = 1.0f;
    float alpha_test = 0.5f;
    int32_t address = 0;
    int32_t filter = 1;
  };

  // Runs the target's SetUp on a low-class worker.
  class GameModelObjectSetupJob : public KtJob {
   public:
    GameModelObjectSetupJob() : KtJob("GameModelObjectSetupJob", kKtJobKindImmediate, kKtJobClassLow, 0) {}
    // Waits for the ticket: the target is never freed under its set-up.
    ~GameModelObjectSetupJob() override { Wait(1); }
    void Execute() override;
    GameModelObject* target = nullptr;
  };

  // A child of `parent` (as a rule the GameModelManager's task) drawing
  // `resource` (not owned). Without an updater the model is never
  // registered for the frame's model update, without a sea renderer never
  // queued for the sea. `animation_size` 0: no animation. A synchronous
  // object is set up here; an asynchronous one pushes its set-up job.
  GameModelObject(KtTask* parent, GameModelResource* resource, Op::ModelUpdater* updater,
                  Op::ModelSeaRenderer* sea_renderer, int32_t animation_size, int32_t asynchronous);
  // Waits for the set-up job, then deletes the model.
  ~GameModelObject() override;

  // Takes the manager's light probe, sets a synchronous object up and clears
  // the screen positions (the constructor calls it).
  virtual void Begin();
  virtual void ReleaseModel();
  virtual Op::Model* CreateModel();
  // Builds the model from the resource: 1 when ready or built, 0 without a
  // resource (or its model file, or memory).
  virtual int32_t SetUp();
  virtual void SetReady(int32_t ready) { ready_.store(ready, std::memory_order_release); }
  // The world matrix for the current view (cached per view and frame); the
  // view's screen position refreshed. Returns 1.
  virtual int32_t GetWorldMatrix(KtMatrix* out);
  virtual void DrawExtras();
  virtual void PushShadowCaster(const KtMatrix& matrix);
  virtual const char* GetKindName() const { return "model"; }
  // Drawing and the shadow hand-over stop at once; the next phase-2 hook
  // sets the dead bit (once no set-up job runs), the tree frees it after.
  virtual void Kill() { killed_ = 1; }
  // out = scale, then rotation (Euler order Z, X, Y), then translation; a
  // null out means the cached world matrix.
  virtual void ComposeMatrix(const KtVector& position, const KtVector& rotation, const KtVector& scale,
                             KtMatrix* out);
  virtual void ApplyLightProbe(KtLightProbe* probe, const KtVector& position);

  using KtTask::PostPhase2;
  using KtTask::PrePhase2;
  using KtTask::PrePhase3;
  void PrePhase2() override;
  void PostPhase2() override;
  void PrePhase3(int32_t pass) override;

  // State.
  int32_t IsReady() const { return ready_.load(std::memory_order_acquire); }
  int32_t IsKilled() const { return killed_; }
  int32_t IsAsynchronous() const { return asynchronous_; }
  int32_t GetStartDelay() const { return start_delay_; }
  uint32_t GetResourceId() const { return resource_id_; }
  GameModelResource* GetResource() const { return resource_; }
  // Null until ready (an asynchronous set-up fills it on its worker).
  Op::Model* GetModel() const { return _Model(); }
  // The model's animation; null without a model or an animation.
  Kt2ModelAnimation* GetAnimation() const;
  const GameModelObjectSetupJob& GetSetupJob() const { return job_; }
  // What the passes call and the views asked (defaults: the component draws,
  // the game's views; never null).
  void SetDraw(GameModelDraw* draw);
  void SetViews(GameModelViews* views);

  // Placement.
  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }
  void SetPosition(const KtVector& v);
  void SetRotation(const KtVector& v);
  void SetScale(const KtVector& v);
  // A matrix given directly replaces position, rotation and scale.
  void SetMatrix(const KtMatrix& m);
  void ClearMatrix() { matrix_given_ = 0; }
  void SetFaceCamera(int32_t on) { face_camera_ = on; }
  const ScreenPosition& GetScreenPosition(int32_t view) const;
  const KtMatrix& GetShadowMatrix() const { return shadow_matrix_; }
  void GetCachedBounds(KtVector* minimum, KtVector* maximum) const;

  // Draw settings.
  uint32_t GetDrawFlags() const { return draw_flags_; }
  void SetDrawFlags(uint32_t flags) { draw_flags_ = flags; }
  uint32_t GetFlags() const { return draw_flags_; }
  void SetFlags(uint32_t bits) { draw_flags_ |= bits; }
  void ClearFlags(uint32_t bits) { draw_flags_ &= ~bits; }
  void SetEarlyPass(int32_t on) { early_pass_ = on; }
  void SetHideNearDistance(float distance) { hide_near_ = distance; }
  void SetPass11Window(float near_depth, float far_depth) {
    pass11_near_ = near_depth;
    pass11_far_ = far_depth;
  }
  void SetViewMask(uint8_t mask) { view_mask_ = mask; }
  uint8_t GetViewMask() const { return view_mask_; }
  void SetViewMaskA(uint8_t mask) { view_mask_a_ = mask; }
  void SetUpdateMode(int32_t mode) { update_mode_ = mode; }
  void SetDisplayValue(int32_t value) { display_value_ = value; }
  void SetConcentrationOnly(int32_t on) { concentration_only_ = on; }
  void SetAltDrawFlag(int32_t on) { alt_draw_flag_ = on; }
  ProjectionMap& GetProjectionMap() { return projection_map_; }
  // Colour A (every pass but 9) and B (pass 9); marked changed when they differ.
  void SetColor(const KtVector& colour);
  void SetPass9Color(const KtVector& colour);
  const KtVector& GetColor() const { return colour_a_; }
  // The holders' name for colour A.
  void SetSceneColor(const float rgba[4]) { SetColor({rgba[0], rgba[1], rgba[2], rgba[3]}); }
  void SetAltDrawMode(int32_t mode);
  void SetOffscreenColor(int32_t on, const KtVector& colour);
  void SetOffscreenMode(int32_t mode);
  const KtVector& GetTint() const { return tint_; }
  void SetConcentrationMode(int32_t mode);
  void SetConcentrationColor(float value, const KtVector& colour);
  void SetConcentrationEdgeColor(float value, const KtVector& colour);
  void SetConcentrationVector(const KtVector& v);

  // Animation.
  void PlayAnimation(const Kt2ModelAnimationData* animation, int32_t loop_value, float fade_frames, float start_frame);
  void StopAnimation();
  void AddAnimationTime(float frames) { animation_time_ += frames; }
  void SetAnimationFrame(float frame);
  float GetAnimationFrame() const;
  float GetAnimationLength(const Kt2ModelAnimationData* animation) const;
  int32_t IsAnimationFinished() const;
  int32_t IsAnimationPlaying() const { return animation_playing_; }
  int32_t GetCurrentLayer() const { return current_layer_; }
  float GetFadeLength() const { return fade_length_; }
  float GetAnimationTime() const { return animation_time_; }
  // The blend step the phase-2 hook runs (public for holders that step by hand).
  void StepAnimationBlend();

  // Nodes. A node list is an array of node pointers and its count; list
  // operations refuse a null list or a zero count with 0.
  int32_t GetBounds(KtVector* minimum, KtVector* maximum) const;
  int32_t GetNodesBounds(Kt2ModelSceneTreeNode* const* nodes, int32_t count, KtVector* minimum,
                         KtVector* maximum) const;
  // The nodes whose names match `pattern` (all when null): 0 when more match
  // than fit; an empty pattern returns 1 only for capacity 0; 1 without model.
  int32_t FindNodes(Kt2ModelSceneTreeNode** out, int32_t capacity, const char* pattern) const;
  int32_t CountNodes(const char* pattern) const;
  // `pattern` ends the name, or the part of it before a "|".
  static bool NodeNameMatches(const char* name, const char* pattern);
  int32_t GetNodeMatrix(KtMatrix* out, Kt2ModelSceneTreeNode* const* nodes, int32_t count) const;
  // The named node's matrix times the world matrix: 0 for null arguments or a
  // name no tree has (out untouched); 1 otherwise (without model, out untouched).
  int32_t GetNodeWorldMatrix(KtMatrix* out, const char* name);
  int32_t GetNodeYawPosition(KtVector* out, const char* name) const;
  int32_t SetNodeMatrices(Kt2ModelSceneTreeNode* const* nodes, int32_t count, const KtMatrix& matrix);
  int32_t ResetNodeMatrices(Kt2ModelSceneTreeNode* const* nodes, int32_t count);
  int32_t OffsetNodes(Kt2ModelSceneTreeNode* const* nodes, int32_t count, const KtVector& offset);
  int32_t SetAllNodesVisible(int32_t visible);
  int32_t SetNodesVisible(Kt2ModelSceneTreeNode* const* nodes, int32_t count, int32_t visible);
  int32_t SetNodesHidden(Kt2ModelSceneTreeNode* const* nodes, int32_t count, int32_t shown);
  int32_t SetNodesColor(Kt2ModelSceneTreeNode* const* nodes, int32_t count, const KtVector& colour);
  int32_t ClearNodesColor(Kt2ModelSceneTreeNode* const* nodes, int32_t count);
  int32_t SetNodesFlag200(Kt2ModelSceneTreeNode* const* nodes, int32_t count, int32_t on);
  int32_t SetNodesFlag400(Kt2ModelSceneTreeNode* const* nodes, int32_t count, int32_t on);

 private:
  void _ApplySceneColor(int32_t pass);
  void _DrawPass(int32_t pass, const KtMatrix& world, int32_t view, float depth);
  Kt2ModelSceneTreeNode* _FindNodeByHash(uint32_t hash) const;
  // The model once ready; the operations never read it under its set-up job.
  Op::Model* _Model() const { return IsReady() != 0 ? model_ : nullptr; }

  uint32_t resource_id_ = 0;
  Op::Model* model_ = nullptr;
  Op::ModelUpdater* updater_;
  Op::ModelSeaRenderer* sea_renderer_;
  GameModelResource* resource_;
  GameModelDraw* draw_;
  GameModelViews* views_;
  int32_t matrix_given_ = 0;
  KtMatrix world_matrix_;
  KtMatrix shadow_matrix_;
  KtVector bounds_min_{0, 0, 0, 0};
  KtVector bounds_max_{0, 0, 0, 0};
  std::atomic<int32_t> ready_{0};
  int32_t alt_draw_mode_ = 0;
  int32_t alt_draw_flag_ = 0;
  int32_t update_mode_ = 1;
  uint32_t draw_flags_ = kDefaultDrawFlags;
  int32_t concentration_only_ = 0;
  int32_t animation_size_;
  Transform transform_;
  KtLightProbe* light_probe_ = nullptr;
  int32_t matrix_view_ = -1;
  int32_t face_camera_ = 0;
  int32_t start_delay_ = kStartDelay;
  int32_t early_pass_ = 0;
  float hide_near_ = 0.0f;
  float pass11_near_ = 0.0f;
  float pass11_far_ = 0.0f;
  KtVector tint_{1, 1, 1, 1};
  ScreenPosition screen_[kViewCount];
  int32_t display_value_ = 1;
  KtVector colour_a_{1, 1, 1, 1};
  KtVector colour_b_{1, 1, 1, 1};
  int32_t colour_a_changed_ = 0;
  int32_t colour_b_changed_ = 0;
  int32_t last_pass_ = 19;
  uint8_t view_mask_a_ = 0;
  uint8_t view_mask_ = 7;
  int32_t animation_playing_ = 0;
  float animation_time_ = 0.0f;
  int32_t current_layer_ = -1;
  int32_t layer_count_ = 1;
  float fade_length_ = 0.0f;
  ProjectionMap projection_map_;
  GameModelObjectSetupJob job_;
  GameModelObject* job_target_ = nullptr;
  int32_t asynchronous_;
  int32_t killed_ = 0;
};
