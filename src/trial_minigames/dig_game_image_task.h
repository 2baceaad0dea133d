#pragma once
// DigGameImageTask: the window thread's drawing of the dig's pictures on the
// 2D layer, behind the pieces (sort key 4; the pieces lie at 3 down to 2.25):
// each shown picture one quad turned by its rotation about its anchor corner,
// shaken by its shake time; a pulsing picture adds its second image in front
// of the pieces (key 2), a darkened one fades towards black, a flashing one
// brightens by an added copy of itself, a dug-out one shows its second image.
// The layer reaches it only through posted commands: the pictures (their
// containers and corners) once at the show, the per-picture record every frame.
#include <cstdint>

#include "kernel/task.h"
#include "trial_minigames/dig_game_image_arrange.h"
#include "trial_minigames/dig_kit_host.h"

class Kt2ResourceFile;

// What the task draws of one picture each frame.
struct DigImageFrameRecord {
  int32_t display[kDigImageMax] = {};
  float fade[kDigImageMax] = {};
  float shake_time[kDigImageMax] = {};
};

// The corners of picture rectangle w x h texels, `size` cells on its longer
// side, turned by rotation (0-7, (r - 4) x 45 degrees) about the anchor's
// corner point; pixels relative to the screen centre, in the order TL, TR,
// BL, BR (x, y each).
void DigImageCorners(int32_t cols, int32_t rows, const DigImagePlacement& placement, uint32_t w, uint32_t h,
                     int32_t size, float out[8]);
// The shake's offset at shake time t (0 to 1): six turns of a circle whose
// radius shrinks from 20 pixels to 0.
void DigImageShakeOffset(float t, float* dx, float* dy);

class DigGameImageTask : public KtTask {
 public:
  static constexpr float kPictureKey = 4.0f, kPulseKey = 2.0f;

  DigGameImageTask(KtTask* parent, DigKitHost* host) : KtTask(parent, "DigGameImageTask"), host_(host) {}
  void SetPicture(int32_t i, Kt2ResourceFile* file, const float corners[8]);
  void SetRecord(const DigImageFrameRecord& record) { record_ = record; }
  const DigImageFrameRecord& GetRecord() const { return record_; }
  Kt2ResourceFile* GetFile(int32_t i) const { return i >= 0 && i < kDigImageMax ? files_[i] : nullptr; }
  const float* GetCorners(int32_t i) const { return corners_[i >= 0 && i < kDigImageMax ? i : 0]; }
  // Quads queued by the last draw (tests).
  int32_t GetLastDraws() const { return last_draws_; }
  void PrePhase3() override;

 private:
  DigKitHost* host_;
  DigImageFrameRecord record_;
  Kt2ResourceFile* files_[kDigImageMax] = {};
  float corners_[kDigImageMax][8] = {};
  int32_t last_draws_ = 0;
};
