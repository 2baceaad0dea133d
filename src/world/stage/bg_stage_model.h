#pragma once
// BgStageModel: the game model (Op::Model) of the stage shown, made from every
// resource file of the stage's package (each model of the stage is one .srd).
// The stage (logic thread) makes it when its package has loaded and drops it
// with the package; the stage's draw task (window thread) adds it and its
// characters to the stage's Op::ModelUpdater once a frame and runs the
// updater's phases (animation, skeletons with the foot IK, cloth, world
// matrices and skinning), and draws their scene trees in the opaque pass of
// each drawn view. A lock keeps the two threads apart: the models are never
// dropped while they are stepped or drawn.
//
// Each model draws through its own mesh drawer (the game model's, running
// the draw hooks) into the pass current when Draw runs, with the depth test
// on, culled by the drawing view's frustum.
//
// The characters who stand on the stage (its setting table's character
// points) are game models of their own, made from their packages once
// loaded and dropped with the stage: each frame their idle loop poses the
// skeleton, their feet stand on the stage's collision floor (the game
// model's foot-IK steps lift a foot onto a step), the cloth job lays skirt
// and hair onto it, the skinning matrices go to the drawer, and they are
// drawn with the stage.
//
// The stage's objects (up to 30, stage object n from its package's
// "obj%03d_model.srd") are game models of their own too, each held by its
// BgModelObjTask: the logic thread hands over their placement and
// visibility in a block (PostObjectPlacement) whenever it changes, and the
// next Step takes the block on the window thread; a hidden object is not
// drawn. They are left out of the stage's own model.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "graphics/env.h"
#include "kernel/task.h"
#include "model/kt2_model_foot_floor.h"
#include "model/kt2_model_mesh_draw.h"
#include "model/kt_light_probe.h"
#include "postprocess/postprocess_touch_filter.h"
#include "shell/render_command_queue.h"
#include "model_components/map_sea.h"
#include "model_components/model.h"
#include "model_components/model_draw_hooks.h"
#include "model_components/model_updater.h"
#include "model_components/model_vertex_animation_plants.h"
#include "world/stage/bg_model_collision.h"
#include "world/stage/bg_stage_light_pass.h"

class GameModelObject;
class Kt2ModelFootFloor;
class Kt2IModelMeshDrawer;
class Kt2ModelAnimationData;
class Kt2Texture;
class PackageIndex;

// A stage model's mesh drawer: the game model's (the draw hooks), which can
// also draw depth alone (a shadow caster's pass: the shadow depth vertex
// shader in place of the material's, no pixel shader, front faces culled).
// One per model: it keeps that model's skinning matrices.
class BgStageMeshDraw final : public Op::ModelMeshDrawer {
 public:
  explicit BgStageMeshDraw(Op::Model* model) : Op::ModelMeshDrawer(model) {}
  void SetDepthOnly(bool on) { depth_only_ = on; }
  // The touch filter's pass: the game shader set's touch shaders in place of
  // the material's, the touch image in slot 0 (linear, wrapped), the
  // filter's transform and strength as their constants. Null: off.
  void SetTouchFilter(const TouchFilterModelFields* fields, const Kt2Texture* texture) {
    touch_fields_ = fields;
    touch_texture_ = texture;
  }
  // The stage's swaying plants (null: none): under the touch filter their
  // materials take the plants' touch vertex shader and the node's wind, so
  // the ink lies on the plant where it leans; as shadow casters, the plants'
  // shadow vertex shader, so the shadow leans with them.
  void SetSway(const Op::ModelVertexAnimationPlants* sway) { sway_ = sway; }

 protected:
  bool PrepareDraw(KtEnv* env, Kt2ModelMesh* mesh, Kt2ModelMaterial* material, const Kt2ModelSceneTreeNode& node,
                   const Kt2ModelDrawMatrices& matrices, const Kt2ModelSceneTreeDrawRecord& record) override;
  // The touch filter's shaders, while its pass draws.
  void PickShaders(const Kt2ResourceItem** vs, const Kt2ResourceItem** ps) override;

 private:
  bool _PrepareTouchFilter(KtEnv* env, Kt2ModelMaterial* material, const Kt2ModelSceneTreeNode& node,
                           const Kt2ModelDrawMatrices& matrices, const Kt2ModelSceneTreeDrawRecord& record);
  // The shadow depth vertex shader for a material: the plants' shadow form
  // for a swaying one, else the lights' plain one.
  const Kt2ResourceItem* _ShadowVertexShader(Kt2ModelMaterial* material,
                                             const Kt2ModelSceneTreeDrawRecord& record) const;
  // The touch vertex shader for a material drawn with `vs`: the plants' for a swaying one.
  const Kt2ResourceItem* _TouchVertexShader(const Kt2ResourceItem* vs) const;
  bool depth_only_ = false;
  const Op::ModelVertexAnimationPlants* sway_ = nullptr;
  const TouchFilterModelFields* touch_fields_ = nullptr;
  const Kt2Texture* touch_texture_ = nullptr;
};

// The placement block of a stage object as the logic thread hands it over.
struct BgModelObjPlacement {
  int32_t visible = 0;
  float position[3] = {};
  float rotation[3] = {};  // degrees
  float scale[3] = {};
};

// A stage object's animation as the logic thread hands it over: what plays
// (null: nothing, the pose last shown kept), how, and the frame to show. The
// logic thread keeps the frame (the play speed, the loop, the hold at the
// last frame); the window thread sets its model's first track to it. A new
// serial is a new command (a play from the start frame, or a stop); the same
// serial only moves the frame.
struct BgModelObjAnime {
  uint32_t serial = 0;
  const Kt2ModelAnimationData* animation = nullptr;
  int32_t play_mode = 0;  // Kt2ModelAnimation::kOnce or kLoop
  float frame = 0.0f;
};

// The window thread's side of one stage object: its game model and drawer,
// and the placement and visibility last taken from the logic thread. The
// stage model steps and draws it with the stage (one pass, one depth state,
// the stage's lights and shadows).
class BgModelObjTask {
 public:
  BgModelObjTask() = default;
  BgModelObjTask(const BgModelObjTask&) = delete;
  BgModelObjTask& operator=(const BgModelObjTask&) = delete;
  // Takes a placement: the model's world matrix is scale, then the turns
  // about x, y and z (degrees), then the position (row vectors).
  void Apply(const BgModelObjPlacement& block);
  // Takes an animation block: a new serial plays (or stops), the same one
  // moves the frame of what plays.
  void ApplyAnime(const BgModelObjAnime& block);
  Op::Model* GetModel() const { return model; }
  bool IsVisible() const { return visible != 0; }

  Op::Model* model = nullptr;
  std::unique_ptr<BgStageMeshDraw> drawer;
  int32_t visible = 0;
  float position[3] = {};
  float rotation[3] = {};
  float scale[3] = {};
  // The block handed over and not yet taken.
  BgModelObjPlacement pending;
  bool has_pending = false;
  // The animation taken last (a new model plays it again), and the block
  // handed over and not yet taken.
  BgModelObjAnime anime;
  BgModelObjAnime anime_pending;
  bool has_anime_pending = false;
};

class BgStageModel {
 public:
  static constexpr int32_t kObjectCount = 30;

  BgStageModel() = default;
  ~BgStageModel() { Release(); }
  BgStageModel(const BgStageModel&) = delete;
  BgStageModel& operator=(const BgStageModel&) = delete;

  // Makes the model of the package's resource files (the one before goes);
  // false when the package holds no model blocks. Logs "stage model: N meshes".
  bool Make(const PackageIndex& package);
  void Release();
  bool HasModel();
  uint32_t GetMeshCount();

  // Shown or hidden with the stage.
  void SetShown(bool on) { shown_.store(on, std::memory_order_relaxed); }
  // The drawer handed to every model made from now on, in place of each
  // model's own (null: each model's own again).
  void SetMeshDrawer(Kt2IModelMeshDrawer* drawer);

  // A character from its package's resource files, standing at `position`
  // turned by `yaw` degrees about the vertical and scaled by `scale`; false
  // when the package holds no model with a skeleton. Logs "stage model:
  // character N with J joints".
  // `logic_frame`: the logic frame it comes in (kNoFrame: not known); a first
  // step at a later frame's marker shows it as far into its idle and its light
  // as a step every frame would have.
  static constexpr uint64_t kNoFrame = UINT64_MAX;
  bool AddCharacter(const PackageIndex& package, int32_t id, const float (&position)[3], float yaw, float scale,
                    uint64_t logic_frame = kNoFrame);
  uint32_t GetCharacterCount();
  // Moves the characters of `id` to stand at `position` turned by `yaw`
  // degrees (their scale kept): handed over to the window thread, taken by
  // the next Step (the last of several).
  void PlaceCharacter(int32_t id, const float (&position)[3], float yaw);
  // Where the first character of `id` stands (a place handed over and not
  // yet taken counts): position, turn in degrees, scale; false without one.
  bool GetCharacterPlace(int32_t id, float (&position)[3], float* yaw, float* scale);
  // The world position of the named joint of the first character of `id`
  // in the pose last stepped (its skeleton's model-space matrix through the
  // character's world matrix); false when there is no such character or
  // joint. Either thread.
  bool GetCharacterJointPosition(int32_t id, const char* joint, float (&out)[3]);

  // Stage object n (0-29): its model from its model file, with its texture
  // and shader files when given (the one before goes; a null model file
  // leaves none); false when nothing could be made. Logs "stage model:
  // object N with M meshes". The object stays hidden until a placement
  // shows it.
  bool SetObjectModel(int32_t n, const Kt2ResourceFile* model, const Kt2ResourceFile* texture,
                      const Kt2ResourceFile* shader);
  // Hands stage object n's placement over to the window thread: the next
  // Step takes the last block handed (nothing for n outside 0-29).
  void PostObjectPlacement(int32_t n, const BgModelObjPlacement& block);
  // Hands stage object n's animation over: the next Step takes the last
  // block handed, with the placement handed with it (nothing for n outside 0-29).
  void PostObjectAnimation(int32_t n, const BgModelObjAnime& block);
  // Hands the stage model's own animation over (BgModel's "anime_in.san" /
  // "anime_loop.san"): the next Step takes the last block handed. From the
  // first one taken the logic thread drives the stage's first track (its
  // frame), in place of the track's own stepping.
  void PostStageAnimation(const BgModelObjAnime& block);
  // The stage animation block taken last (tests, while nothing steps).
  const BgModelObjAnime& GetStageAnimation() const { return stage_anime_; }
  bool HasObjectModel(int32_t n);
  // The stage's model is made and set up (its resource files bound, its
  // items, trees and animation made): what the stage waits for before it
  // counts as loaded. An object is ready once HasObjectModel.
  bool IsReady();
  // Object n's holder, under no lock (tests, while nothing steps or draws).
  const BgModelObjTask* GetObject(int32_t n) const {
    return n >= 0 && n < kObjectCount ? &objects_[size_t(n)] : nullptr;
  }

  // One window frame that shows `logic_frames` more game frames: the stage's
  // animation, its swaying plants and the characters' idle advanced by that
  // many frames and their probes smoothed over as many, then the models added
  // to the updater and its phases run (animation, skeletons and feet, cloth,
  // world matrices and skinning, end of frame). The window thread draws fewer
  // frames than the game runs when it falls behind; stepping by the game's
  // frames keeps what the stage shows after a number of game frames the same
  // however many window frames drew them. With 0 nothing moves: only a model
  // not stepped yet takes its first step (a character its idle frame 0 and
  // one frame of probe light), so that it has a pose to draw. The cloth takes
  // one step of the engine's frame per call that moves its character.
  // `executed_marker`: the last logic frame whose commands ran (kNoFrame: not
  // known). A character's first step counts the frames from the one it came
  // in to this one, so a window thread that lags shows it as one that keeps
  // up would; the frames before it came count nothing for it.
  void Step(uint32_t logic_frames = 1, uint64_t executed_marker = kNoFrame);
  // Holds the characters' idle on its first frame and the stage's own tracks
  // and plants where their first step left them (the picture tests of
  // scenes over the quay, whose frames do not line up with the packages'
  // loads); what the logic thread hands over still moves.
  static void SetMotionHeld(bool held) { motion_held_.store(held); }
  // Its scene trees with mask set 1 (every mask group on) into the current
  // pass; with `collision_lines` the collision's debug lines after them.
  void Draw(bool collision_lines = true);
  // The stage and its characters as shadow casters: depth alone, through the
  // env's camera (a cascade's light), into the current pass and targets.
  // Nothing when an outside drawer is set.
  void DrawShadowDepth();
  // The stage alone (its characters stay out of the ink) through the touch
  // filter's shaders into the current pass and targets (the TOUCH pass: the
  // touch filter's target, the depth of the opaque pass, depth write off).
  // Nothing when an outside drawer is set or no texture.
  void DrawTouchFilter(const TouchFilterModelFields& fields, const Kt2Texture* texture);

  // The stage model a stage slot's game model object holds (BgModelTask):
  // from now on the stage's passes draw, step, light and shadow that
  // object's model as the stage's own (its swaying plants, the stage
  // animation's track, the touch and sea passes, the floor its characters
  // stand on), in place of one made by Make, while the object's shown bit
  // is set; a model its set-up left empty is filled from the object's
  // resource files (model, texture, shader). The object keeps its model:
  // ReleaseSlotModel, before the object is killed, only lets it go (Make,
  // Release and another ShowSlotModel let it go too). False when the object
  // holds no model (nothing changes then). Window thread.
  bool ShowSlotModel(GameModelObject* object);
  // `alive` false: the object is gone already; only the stage's hold on it goes.
  void ReleaseSlotModel(GameModelObject* object, bool alive = true);
  // The slot's object whose model the stage shows (null: none).
  GameModelObject* GetSlotObject();

  // A game model of another owner drawn with the stage (the courtroom's
  // ring, the sky slot's model): its model is filled from its resource's
  // files (the model, and the texture and shader files when given), it stands where its transform puts it (taken at each
  // Step) and is stepped, drawn, lit and shadowed with the stage while its
  // shown bit is set and the stage is drawn. False when the files hold no
  // model (then it is not added). The owner takes it out with RemoveGuest
  // before it frees it. Window thread.
  bool AddGuest(GameModelObject* object);
  // `alive` false: the object is gone already; only its entry goes.
  void RemoveGuest(GameModelObject* object, bool alive = true);
  uint32_t GetGuestCount();

  // The stage's sea (the parameters of its setting table's water record;
  // null: none), handed over to the window thread, where the stage model's
  // task draws it in the sea pass. `logic_frame`: the logic frame it comes in
  // (its ripples start there, so a window thread that lags shows them as one
  // that keeps up would). GetSea: the sea handed over last and its frame;
  // false when there is none.
  void SetSea(const MapSeaParams* params, uint64_t logic_frame = kNoFrame);
  bool GetSea(MapSeaParams* out, uint64_t* logic_frame = nullptr);

  // The stage's light-probe set (its package's ".lps" entry; null: none),
  // owned from now on: each frame every character's probe component is
  // updated at the character's middle (its position raised by
  // kProbeHeight x its scale), and its probe texture written before the
  // character draws. The set before goes once no character holds it.
  void SetLightProbe(std::unique_ptr<KtLightProbe> probe);
  static constexpr float kProbeHeight = 1.0f;

  // The stage collision's debug view (the game's --show-collision): the
  // tree's line lists, handed over after each build, drawn over the stage in
  // its opaque pass (after the models, depth test off) while it is shown.
  static void SetCollisionShown(bool on) { collision_shown_.store(on); }
  static bool IsCollisionShown() { return collision_shown_.load(); }
  void SetCollisionLines(std::vector<BgCollisionLineVertex> lines);
  size_t GetCollisionLineVertexCount();

  // The stage collision's tree the characters' feet stand on (its root; null:
  // none, and the feet stay put). The stage (logic thread) hands it over once
  // its pieces are in and takes it back before it builds the tree again;
  // only Step asks it (refitting it), under the lock, so no build and no
  // other thread meets it meanwhile.
  void SetFloorTree(KtCollisionTreeNode* root);

  // The stage's game model (null before Make): for the tests and tools, under
  // no lock, so only while nothing steps or draws it.
  Op::Model* GetModel() const { return model_; }
  Op::Model* GetCharacterModel(uint32_t i) const;

 private:
  class Character;
  struct Made {
    Op::Model* model;
    // After the model in destruction order: the model tells its drawer when it goes.
    std::unique_ptr<BgStageMeshDraw> drawer;
    // The model belongs to a slot's game model object: let go, not deleted.
    GameModelObject* holder = nullptr;
  };
  static void Drop(Made& made);
  void DrawModels();
  void _DrawCollisionLines(KtEnv& env);  // under lock_
  static inline std::atomic<bool> collision_shown_{false};
  std::vector<BgCollisionLineVertex> collision_lines_;
  // The character's probe, smoothed over `frames` game frames.
  void _UpdateProbe(Character& c, int32_t frames);  // under lock_
  void _RecordProbeUploads();  // under lock_

  std::mutex lock_;
  KtCollisionTreeNode* floor_tree_ = nullptr;
  Kt2ModelTreeFloor floor_{nullptr, KtMatrix{}};
  Made stage_{nullptr, nullptr};
  Op::Model* model_ = nullptr;
  std::vector<Character*> characters_;
  static inline std::atomic<bool> motion_held_{false};
  std::array<BgModelObjTask, kObjectCount> objects_;
  struct Guest {
    GameModelObject* object;
    std::unique_ptr<BgStageMeshDraw> drawer;
  };
  std::vector<Guest> guests_;
  bool has_sea_ = false;
  MapSeaParams sea_ = MapSeaDefaultParams();
  uint64_t sea_frame_ = kNoFrame;
  void _DropObject(BgModelObjTask& object);  // under lock_: hands its model out to be dropped
  // The models to step this frame: filled and run by Step.
  Op::ModelUpdater updater_;
  Kt2IModelMeshDrawer* drawer_ = nullptr;
  std::atomic<bool> shown_{true};
  // The stage model made has had its first step.
  bool stage_stepped_ = false;
  // The stage's own animation as the logic thread hands it over: taken last,
  // and handed and not yet taken.
  BgModelObjAnime stage_anime_;
  BgModelObjAnime stage_anime_pending_;
  bool has_stage_anime_pending_ = false;
  // The stage's swaying plants, while it has some.
  std::unique_ptr<Op::ModelVertexAnimationPlants> sway_;
  // After the characters are dropped: their probe components hold instances of it.
  std::unique_ptr<KtLightProbe> probe_;
};

// The game frames a window frame shows more than the one before: the logic
// frames whose end marker ran since (the render command queue's executed
// frame marker, kNone while none has run). The first marker seen counts one
// frame; a marker that goes back counts none and is taken as the new start.
class BgStageFrameCount {
 public:
  static constexpr uint64_t kNone = UINT64_MAX;
  uint32_t Advance(uint64_t executed_marker);

 private:
  uint64_t last_ = kNone;
};

// The stage model's task: phase 2 steps the model by the logic frames the
// window frame shows (read from `frames`, the queue that carries them),
// phase 3's opaque pass (pass 2, the view's OPAQ node current) draws it, then
// its shadows and light pass (BgStageLightPass); the TOUCH pass (pass 16,
// while the touch filter is on) draws it into the touch filter's target
// (bg_stage_touch_pass.cpp).
class BgStageModelTask final : public KtTask {
 public:
  BgStageModelTask(KtTask* parent, BgStageModel& stage,
                   const RenderCommandQueue& frames = RenderCommandQueue::Instance())
      : KtTask(parent, "BgStageModel"), stage_(stage), frames_(frames) {}

  using KtTask::PrePhase2;
  using KtTask::PrePhase3;
  void PrePhase2() override {
    const uint64_t marker = frames_.executed_frame_marker();
    stage_.Step(count_.Advance(marker), marker);
    StepSea(marker);
  }
  void PrePhase3(int32_t pass) override {
    if (pass == kOpaquePass) {
      stage_.Draw();
      if (KtEnv* env = KtEnv::GetCurrent()) light_pass_.Record(*env, stage_);
    }
    if (pass == kSeaPass) DrawSeaPass();
    if (pass == kTouchPass) DrawTouchPass();
  }
  // The stage's sea, once it has had one (tests).
  const MapSea* GetSea() const { return sea_.get(); }
  // Holds the sea's ripples where they are (the picture tests of what stands
  // over the quay, whose frames do not line up with the stage's load).
  static void SetSeaRipplesHeld(bool held) { sea_ripples_held_.store(held); }

 private:
  static constexpr int32_t kOpaquePass = 2;
  static constexpr int32_t kSeaPass = 3;
  static constexpr int32_t kTouchPass = 16;
  void DrawTouchPass();
  // The sea's ripples move on to the logic frame whose commands last ran
  // (`executed_marker`), counted from the frame the sea came in: a window
  // frame that shows no new game frame moves nothing (bg_stage_sea_pass.cpp).
  void StepSea(uint64_t executed_marker);
  // The sea pass (pass 3, the view's SEA node current, while draw switch 3 is
  // on): the refraction copy of the picture drawn so far, the stage again
  // through the camera mirrored about the water into the reflection, and the
  // surface over the view's depth (bg_stage_sea_pass.cpp).
  void DrawSeaPass();
  std::unique_ptr<MapSea> sea_;
  static inline std::atomic<bool> sea_ripples_held_{false};
  // The logic frame the sea's ripples show, and the frame its record came in.
  uint64_t sea_shown_frame_ = BgStageModel::kNoFrame;
  uint64_t sea_record_frame_ = BgStageModel::kNoFrame;
  BgStageModel& stage_;
  const RenderCommandQueue& frames_;
  BgStageFrameCount count_;
  BgStageLightPass light_pass_;
};
