#pragma once
// CharaModelManager: the 40 character-model slots of the 3D stages. Made with
// the world managers, stepped once per logic frame (UpdateWorldManagers) and
// used from the logic thread only.
//
// Loads and releases finish at once; while the background work is held
// (SetBackgroundHeld, the stand-in for a loader that takes frames) they
// finish on the first frame after it is let go. A model whose character is
// marked as failing (MarkCharaFailing) never loads and says so, so the story
// can end with an error instead of waiting for ever.
//
// The stage's position points (where characters stand) come from the stage
// model: it installs its lookup here; without one every point is missing.
#include <cstdint>

#include "world/characters/chara_model.h"

struct CharaPoint {
  float position[3];
  float rotation[3];  // degrees
  int32_t billboard;
};
// True with the point filled when the stage has it.
using CharaPointLookup = bool (*)(int32_t point, CharaPoint* out);

class CharaModelManager {
 public:
  static constexpr int32_t kModelCount = 40;

  static CharaModelManager* Create();
  static CharaModelManager* GetInstance();
  static void Destroy();

  // Slot 0-39; null when empty or outside.
  CharaModel* GetCharaModel(int32_t slot);
  // The slot whose model is this character's; -1 when none.
  int32_t FindCharaModelIndex(int32_t chara) const;
  // The model of the character (null when it has none).
  CharaModel* FindCharaModel(int32_t chara) { return GetCharaModel(FindCharaModelIndex(chara)); }
  // Starts loading the character with the animation into the first empty
  // slot (the hint is the game's -1); the slot, or -1 when all 40 are taken.
  int32_t LoadModel(int32_t chara, int32_t animation, int32_t hint);
  int32_t IsModelLoaded(int32_t index) const;
  int32_t IsModelFailed(int32_t index) const;
  // Releases the model of the slot; IsModelReleased answers 1 once it is gone.
  void ReleaseModel(int32_t index);
  int32_t IsModelReleased(int32_t index) const;
  // Every model not yet released; one still loading goes when its load ends
  // (with a held loader: on the first frame after it is let go).
  void ReleaseAll();
  // Clears the shown flag of every model not being released.
  void HideAll();
  // View 0-2 shows only the character's model (-1: nobody); characters 21-25
  // show together, as one group does on screen. Other views keep theirs.
  void ShowOnlyInView(int32_t view, int32_t chara);
  // Every model in every view again.
  void ShowAllInAllViews();

  // Over every model not being released (slot order): the reaction speed
  // of each; a reaction or a fade on each shown model, after `delay` (when
  // above 0) plus a draw of RandomFloat(random_delay) of its own (when
  // above 0); whether every reaction or fade is done.
  void SetAllReactionSpeeds(float speed);
  void StartAllReactions(int32_t kind, float speed, float delay, float random_delay);
  void StartAllFades(int32_t kind, float speed, float delay, float random_delay);
  bool AreReactionsDone() const;
  bool AreFadesDone() const;

  // Every loaded model has finished loading and set-up.
  bool IsReady() const;
  bool AreAllModelsReady() const { return IsReady(); }
  // The loader is idle and all 40 slots are empty.
  bool AreAllReleased() const;

  void SetMotionEffectsEnabled(int32_t on) { motion_effects_ = on != 0 ? 1 : 0; }
  int32_t AreMotionEffectsEnabled() const { return motion_effects_; }
  // Passes the hold to every model's motion controller (1 during a movie).
  void SetMotionHold(int32_t value);
  int32_t GetMotionHold() const { return motion_hold_; }

  void SetPointLookup(CharaPointLookup lookup) { point_lookup_ = lookup; }
  bool LookupPoint(int32_t point, CharaPoint* out) const;

  // One logic frame: held loads and releases finish once let go, the models
  // run their fades and display animations.
  void Update();

  // The background loader's stand-in (see above).
  static void SetBackgroundHeld(bool held);
  static bool IsBackgroundHeld();
  // Models of this character fail to load (-1: none).
  void MarkCharaFailing(int32_t chara) { failing_chara_ = chara; }

 private:
  CharaModelManager() = default;
  ~CharaModelManager();
  void _FinishBackground();

  CharaModel* models_[kModelCount] = {};
  bool release_pending_[kModelCount] = {};
  int32_t motion_effects_ = 0;
  int32_t motion_hold_ = 0;
  int32_t failing_chara_ = -1;
  CharaPointLookup point_lookup_ = nullptr;
};

