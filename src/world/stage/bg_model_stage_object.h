#pragma once
// BgModelStageObject: one of the stage's 30 separately animated objects
// (doors, screens, props the story, the class trial and the minigames move
// and animate). The stage model owns the 30 records, numbered 0-29, for the
// whole run; each is filled from the current stage package when a stage
// loads (object n's "obj%03d_model.srd", its texture and shader, its
// animations "obj%03d_in.san", "obj%03d_loop.san" and
// "obj%03d_anime%03d.san" with 0-3), placed by the stage settings'
// background object of its number, and emptied when the stage goes.
//
// Its fields belong to the logic thread: the story, the trial and the
// minigames write visible, speed and the placement fields directly. Each
// Update hands the placement (shown only while the stage is) to the window
// thread's side of the object when it differs from the one handed last, and
// its animation (what plays, how, at which frame) likewise; the stage model
// (BgStageModel) takes both at its next step and draws the object's model.
#include <cstdint>

#include "world/stage/bg_stage_model.h"

class Kt2ModelAnimationData;
class Kt2ResourceFile;
class PackageIndex;
class StageSettings;

class BgModelStageObject {
 public:
  static constexpr int32_t kAnimeKindCount = 6;  // 0 in, 1 loop, 2-5 numbered 0-3

  explicit BgModelStageObject(int32_t number);
  BgModelStageObject(const BgModelStageObject&) = delete;
  BgModelStageObject& operator=(const BgModelStageObject&) = delete;

  // A stage has loaded (`package` null: one without data). When the package
  // holds the object's model file, its model is made on the stage model with
  // its texture (FindTexture) and shader files, its animations are looked up
  // and the background object of its number in `settings` places it:
  // position, turn about y, scale x and y (turns about x and z and scale z
  // keep their values). Hidden until the story shows it.
  void Setup(const PackageIndex* package, const StageSettings& settings, BgStageModel& stage);
  // The stage goes: no package or model, hidden, at the origin unturned at
  // scale 1, no animation.
  void Release(BgStageModel& stage);
  // Once per logic frame: the placement block to the stage model when it
  // changed (nothing while the package's model is not made yet), then the
  // animation moved on by the speed and handed over when it changed.
  void Update(bool stage_visible, BgStageModel& stage);

  // Plays animation kind 0-5 from `start_frame` (a negative one: the first),
  // looping or once. Frame and end frame go to 0 first: a kind outside 0-5,
  // an object without a model or a kind it lacks does nothing more, so the
  // object counts as finished at once.
  void PlayAnime(int32_t kind, int32_t loop, float start_frame);
  // 1 when nothing was played, the animation loops, or it reached its end frame.
  int32_t IsAnimeFinished() const { return !playing_ || loop_ != 0 || end_frame_ <= frame ? 1 : 0; }
  // Moves the animation to `frame` (with speed 0 it holds there); nothing
  // when it is there already.
  void SetAnimeFrame(float frame);
  // Frame and end frame 0 (the object counts as finished); its model stops
  // its animation.
  void StopAnime();
  // 1 without a package or a model; else once the object's model is made.
  int32_t IsReady() const { return package_ == nullptr || !model_present_ || model_ready_ ? 1 : 0; }

  // The texture file object n's model is made with: the package's
  // "obj%03d_texture.srd", or else, when the model file has no textures of
  // its own, the stage's "model_texture.srd"; null for neither (or without
  // the object's model file).
  static const Kt2ResourceFile* FindTexture(const PackageIndex& package, int32_t n);

  int32_t GetNumber() const { return number_; }
  bool HasModel() const { return model_present_; }
  const PackageIndex* GetPackage() const { return package_; }
  bool IsPlaying() const { return playing_; }
  int32_t GetAnimeKind() const { return kind_; }  // -1 before the first play
  bool IsLooping() const { return loop_ != 0; }
  float GetEndFrame() const { return end_frame_; }
  // Whether Setup found the package's animation of kind 0-5, and which.
  int32_t HasAnime(int32_t kind) const;
  const Kt2ModelAnimationData* GetAnimeData(int32_t kind) const;

  // An object whose model is made elsewhere (the stage file's reader, tests):
  // it has a model, made and ready, with animations of the lengths set by
  // SetAnimeLength (frames; 0: the kind is absent).
  void MarkModelMade();
  void SetAnimeLength(int32_t kind, float frames);
  float GetAnimeLength(int32_t kind) const;

  // The placement block as Update builds it: shown only while the stage is
  // too; rotation in degrees.
  BgModelObjPlacement MakePlacement(bool stage_visible) const;
  // Blocks handed to the stage model so far (tests; a repeated placement is
  // one block).
  uint32_t GetPlacementPostCount() const { return placement_posts_; }

  // Fields the story, the trial and the minigames write directly.
  int32_t visible = 0;
  float speed = 1.0f;        // frames added per logic frame
  float frame = 0.0f;        // current animation frame
  float position[3] = {};    // world units
  float rotation[3] = {};    // degrees
  float scale[3] = {1.0f, 1.0f, 1.0f};

 private:
  // Frame moved on by the speed: a once-played animation holds at its end,
  // a looping one starts again.
  void _Step();
  // The animation block when it differs from the one handed last.
  bool _TakeChangedAnime(BgModelObjAnime* out);
  void _ResetAnime();

  int32_t number_;
  const PackageIndex* package_ = nullptr;
  bool model_present_ = false;
  bool model_ready_ = false;
  int32_t animation_present_[kAnimeKindCount] = {};
  const Kt2ModelAnimationData* animations_[kAnimeKindCount] = {};
  float lengths_[kAnimeKindCount] = {};
  bool playing_ = false;
  int32_t kind_ = -1;
  int32_t loop_ = 0;
  float end_frame_ = 0.0f;
  // Counts the play and stop commands: the window thread starts over at a new one.
  uint32_t anime_serial_ = 0;
  bool anime_on_ = false;  // a play since the last stop
  BgModelObjAnime anime_sent_;
  BgModelObjPlacement placement_sent_;  // zero: the first placement is always handed over
  uint32_t placement_posts_ = 0;
};
