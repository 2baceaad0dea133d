#pragma once
// The drawing task of one anagram letter item, and the two window-thread
// commands through which the logic thread's item set fills it.
//
// The task's fields are written only on the window thread, inside the posted
// commands (ApplyAnagramItemParams every frame, InitAnagramItemTask once when
// the set starts), and read there by the task's draw; no lock is needed. The
// trail keeps the item's 24 newest positions and scales, oldest first: the
// last sample is the item's current position and scale.
#include <cstdint>

#include "kernel/task.h"
#include "trial_minigames/catch_draw_stage.h"

class Kt2PixelShader;
class Kt2ResourceFile;

class AnagramItemTask : public KtTask {
 public:
  static constexpr int32_t kTrailLength = 24;

  struct TrailPosition {
    float x, y;  // virtual-screen pixels from the centre of the 1920 x 1080 screen
  };

  // Hidden, drawn in view 0, trail off, no resources, every trail sample at
  // (0, 0) with scale 1, no picture or letter, upright at scale 1. It draws
  // on `stage` (which outlives it).
  explicit AnagramItemTask(KtTask* parent, CatchDrawStage& stage = NoCatchDrawStage());

  // The draw (anagram_item_draw.cpp): the bubble trail, then the letter.
  // Masked (in view): into the stage with the item and font shaders, the
  // light as the mask; else into the front 2D layer, always visible.
  using KtTask::PrePhase3;
  void PrePhase3() override;

  // Each stores its arguments and does nothing else.
  void SetVisible(uint32_t flag) { visible_ = flag; }
  void SetInView(uint32_t flag) { in_view_ = flag; }
  void SetTrail(uint32_t flag) { trail_ = flag; }
  void SetResourceFile(Kt2ResourceFile* file) { resource_file_ = file; }
  void SetViewShaders(Kt2PixelShader* item_shader, Kt2PixelShader* font_shader) {
    item_shader_ = item_shader;
    font_shader_ = font_shader;
  }
  void SetLayerFontShader(Kt2PixelShader* shader) { layer_font_shader_ = shader; }
  void SetFontSlot(uint32_t slot) { font_slot_ = slot; }
  void SetPicture(uint32_t number) { picture_ = number; }
  void SetCharacter(char16_t unit) { character_ = unit; }
  void SetGlyphTransform(float angle, float horizontal_scale, float vertical_scale) {
    angle_ = angle;
    horizontal_scale_ = horizontal_scale;
    vertical_scale_ = vertical_scale;
  }
  void AddTime(float seconds) { elapsed_time_ += seconds; }

  // Every trail position = (x, y) / every trail scale = scale.
  void ResetTrailPositions(float x, float y);
  void ResetTrailScales(float scale);
  // push != 0: every sample moves one place towards the oldest (the oldest is
  // dropped) before the argument becomes the newest; 0: the newest is overwritten.
  void PushTrailPosition(float x, float y, uint32_t push);
  void PushTrailScale(float scale, uint32_t push);

  uint32_t GetVisible() const { return visible_; }
  uint32_t GetInView() const { return in_view_; }
  uint32_t GetTrail() const { return trail_; }
  Kt2ResourceFile* GetResourceFile() const { return resource_file_; }
  Kt2PixelShader* GetItemShader() const { return item_shader_; }
  Kt2PixelShader* GetFontShader() const { return font_shader_; }
  Kt2PixelShader* GetLayerFontShader() const { return layer_font_shader_; }
  uint32_t GetFontSlot() const { return font_slot_; }
  // Sample i, 0 the oldest to kTrailLength - 1 the newest; callers keep i in range.
  const TrailPosition& GetTrailPosition(int32_t i) const { return trail_positions_[i]; }
  float GetTrailScale(int32_t i) const { return trail_scales_[i]; }
  uint32_t GetPicture() const { return picture_; }
  char16_t GetCharacter() const { return character_; }
  float GetAngle() const { return angle_; }
  float GetHorizontalScale() const { return horizontal_scale_; }
  float GetVerticalScale() const { return vertical_scale_; }
  float GetElapsedTime() const { return elapsed_time_; }

 private:
  void _DrawLetter(const CatchDrawTargets& targets, bool masked);

  CatchDrawStage* stage_;
  uint32_t visible_ = 0;  // 0 draws nothing
  // 1: a pass of view 0 into its output target with the item and font shaders;
  // 0: the 2D layer's pass with the no-mask font shader.
  uint32_t in_view_ = 1;
  uint32_t trail_ = 0;                        // 0 draws only the newest sample
  Kt2ResourceFile* resource_file_ = nullptr;  // "item.srd": texture picture + 1
  Kt2PixelShader* item_shader_ = nullptr;
  Kt2PixelShader* font_shader_ = nullptr;
  Kt2PixelShader* layer_font_shader_ = nullptr;
  uint32_t font_slot_ = 0;
  TrailPosition trail_positions_[kTrailLength] = {};
  float trail_scales_[kTrailLength];
  uint32_t picture_ = 0;
  char16_t character_ = 0;         // 0 draws no letter
  float angle_ = 0.0f;             // radians
  float horizontal_scale_ = 1.0f;  // -1 mirrors the letter on that axis
  float vertical_scale_ = 1.0f;
  float elapsed_time_ = 0.0f;  // seconds
};

// The record of one ApplyAnagramItemParams command, posted by the item set
// once per item and logic frame.
struct AnagramItemParams {
  AnagramItemTask* task = nullptr;  // null: the command does nothing
  uint32_t visible = 0;
  uint32_t in_view = 0;
  uint32_t trail = 0;
  uint32_t push = 0;         // 1 shifts the trail before the newest sample is written
  float x = 0.0f, y = 0.0f;  // the newest trail position
  float scale = 1.0f;        // the newest trail scale
  uint32_t picture = 0;
  char16_t character = 0;
  float time_step = 0.0f;  // seconds
  float angle = 0.0f;
  float horizontal_scale = 1.0f;
  float vertical_scale = 1.0f;
};

// The record of one InitAnagramItemTask command: the set's resources and the
// entry's first data.
struct AnagramItemInit {
  AnagramItemTask* task = nullptr;  // null: the command does nothing
  Kt2ResourceFile* resource_file = nullptr;
  Kt2PixelShader* item_shader = nullptr;
  Kt2PixelShader* font_shader = nullptr;
  Kt2PixelShader* layer_font_shader = nullptr;
  uint32_t font_slot = 0;
  float x = 0.0f, y = 0.0f;
  uint32_t picture = 0;
  char16_t character = 0;
  float angle = 0.0f;
  float horizontal_scale = 1.0f;
  float vertical_scale = 1.0f;
};

// Window thread. Visible, in-view, trail, trail position and scale (with the
// record's push), picture, character, glyph transform, then the time step.
void ApplyAnagramItemParams(const AnagramItemParams& params);
// Window thread. Resource file, view shaders, layer font shader, font slot,
// the whole trail at the entry's position with scales 1, then picture,
// character and glyph transform.
void InitAnagramItemTask(const AnagramItemInit& init);

// Logic thread: post a copy of the record to the window thread's next frame
// (kernel/window_command_poster.h); false when the poster refused it.
bool PostApplyAnagramItemParams(const AnagramItemParams& params);
bool PostInitAnagramItemTask(const AnagramItemInit& init);
