#include "trial_minigames/anagram_item_task.h"

#include <cstring>

#include "kernel/window_command_poster.h"

AnagramItemTask::AnagramItemTask(KtTask* parent, CatchDrawStage& stage)
    : KtTask(parent, "AnagramItemTask"), stage_(&stage) {
  ResetTrailScales(1.0f);
}

void AnagramItemTask::ResetTrailPositions(float x, float y) {
  for (TrailPosition& position : trail_positions_) position = {x, y};
}

void AnagramItemTask::ResetTrailScales(float scale) {
  for (float& s : trail_scales_) s = scale;
}

// In place: the samples overlap their new places, so memmove.
void AnagramItemTask::PushTrailPosition(float x, float y, uint32_t push) {
  if (push != 0) std::memmove(&trail_positions_[0], &trail_positions_[1], sizeof(TrailPosition) * (kTrailLength - 1));
  trail_positions_[kTrailLength - 1] = {x, y};
}

void AnagramItemTask::PushTrailScale(float scale, uint32_t push) {
  if (push != 0) std::memmove(&trail_scales_[0], &trail_scales_[1], sizeof(float) * (kTrailLength - 1));
  trail_scales_[kTrailLength - 1] = scale;
}

void ApplyAnagramItemParams(const AnagramItemParams& params) {
  AnagramItemTask* task = params.task;
  if (task == nullptr) return;  // its creation has not run yet
  task->SetVisible(params.visible);
  task->SetInView(params.in_view);
  task->SetTrail(params.trail);
  task->PushTrailPosition(params.x, params.y, params.push);
  task->PushTrailScale(params.scale, params.push);
  task->SetPicture(params.picture);
  task->SetCharacter(params.character);
  task->SetGlyphTransform(params.angle, params.horizontal_scale, params.vertical_scale);
  task->AddTime(params.time_step);
}

void InitAnagramItemTask(const AnagramItemInit& init) {
  AnagramItemTask* task = init.task;
  if (task == nullptr) return;
  task->SetResourceFile(init.resource_file);
  task->SetViewShaders(init.item_shader, init.font_shader);
  task->SetLayerFontShader(init.layer_font_shader);
  task->SetFontSlot(init.font_slot);
  task->ResetTrailPositions(init.x, init.y);
  task->ResetTrailScales(1.0f);
  task->SetPicture(init.picture);
  task->SetCharacter(init.character);
  task->SetGlyphTransform(init.angle, init.horizontal_scale, init.vertical_scale);
}

bool PostApplyAnagramItemParams(const AnagramItemParams& params) {
  return KtGetWindowCommandPoster().Post(
      [](void* payload) { ApplyAnagramItemParams(*static_cast<const AnagramItemParams*>(payload)); }, &params,
      sizeof(params));
}

bool PostInitAnagramItemTask(const AnagramItemInit& init) {
  return KtGetWindowCommandPoster().Post(
      [](void* payload) { InitAnagramItemTask(*static_cast<const AnagramItemInit*>(payload)); }, &init, sizeof(init));
}
