#pragma once
// The motion viewer (game mode 14): a test viewer of the mascot model that
// plays the 33 motions of its package one after another. MotionModelTask is
// the mode's task (its name is empty): it holds the model object (whose
// phase-2 hook steps the blend between the animation's two layers) and its
// resource.
// The logic thread only posts: the model's load, the motion plays and one
// frame of time advance per logic frame.
#include <cstdint>

#include "kernel/task.h"

class GameModelObject;
class GameModelResource;
class Kt2ModelAnimation;
class Kt2ModelAnimationData;

// The mascot's package (model, shader file and motions).
inline constexpr const char* kMotionViewerPackage = "test/chara/grimbaul.ktc";
inline constexpr int32_t kMotionListCount = 33;
// The motion files, by index.
extern const char* const kMotionList[kMotionListCount];
// The index one step on (delta +1) or back (-1), wrapping 32 <-> 0.
int32_t MotionListWrap(int32_t index, int32_t delta);

// The blend state of the viewer, as the task keeps it.
struct MotionBlendState {
  float time_advance = 0.0f;  // frames since the last step
  int32_t active_layer = -1;  // -1 none
  float blend_length = 0.0f;  // frames; 0 no blend running
};
// Plays a motion: onto layer 1 when layer 0 weighs more than layer 1, else
// onto layer 0, from time 0, looping; the advance restarts and that layer
// becomes active. With a blend it starts at weight 0; without, the other
// layer stops at weight 0 and the new one weighs 1.
void MotionPlay(Kt2ModelAnimation* animation, MotionBlendState* blend, const Kt2ModelAnimationData* motion,
                float blend_length);
// One blend step: both layers' time step := the advance; a running blend
// moves the active layer's weight on by advance / length and the other's
// down to the rest (below 1/256 it drops to 0 and the blend completes);
// at weight 1 the other layer stops and the blend ends. Then the advance
// restarts and the animation steps.
void MotionBlendStep(Kt2ModelAnimation* animation, MotionBlendState* blend);

class MotionModelTask : public KtTask {
 public:
  explicit MotionModelTask(KtTask* parent);
  ~MotionModelTask() override;

  // Window thread: the model from the package's two resource files (shader
  // file first), shown, playing the motion without a blend. False when the
  // package or a file is missing (the viewer then shows nothing).
  bool LoadModel(int32_t motion_index);
  void Play(int32_t motion_index, float blend_length);
  // Frames for the model's next blend step (its phase-2 hook).
  void AddTimeAdvance(float frames);
  // Kills the model object (the task's death frees it with the resource).
  void ReleaseModel();

  GameModelObject* GetModel() const { return model_; }

 private:
  GameModelObject* model_ = nullptr;
  GameModelResource* resource_ = nullptr;
};
