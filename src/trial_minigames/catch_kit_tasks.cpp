#include "trial_minigames/catch_kit_tasks.h"

#include <cmath>

#include "resource/game_shader_set.h"

CatchGameBgTask::CatchGameBgTask(KtTask* parent, CatchDrawStage& stage)
    : KtTask(parent, "CatchGameBgTask"), stage_(&stage), shader_(GetGamePixelShader(kGamePsCatchGameBg)) {}

CatchGameBgTask::~CatchGameBgTask() { table_.Unload(); }

bool CatchGameBgTask::SetTable(const void* image, size_t size) {
  key_index_ = 0;
  previous_ = blend_ = time_in_key_ = 0.0f;
  return table_.Load(image, size);
}

void CatchGameBgTask::PrePhase1() {
  if (resource_ == nullptr) {
    pending_time_ = 0.0f;  // a background without pictures discards its time
    return;
  }
  Advance(pending_time_);
}

void CatchGameBgTask::Advance(float seconds) {
  pending_time_ = 0.0f;
  const uint32_t rows = table_.GetUsableRowCount();
  // Without a row of time above 0 the walk below would never leave its loop:
  // such a table counts as empty and blends nothing.
  bool any_time = false;
  for (uint32_t i = 0; i < rows && !any_time; ++i) any_time = CatchGameBgAnmTable::GetTime(table_.RowAt(i)) > 0;
  if (!any_time || !std::isfinite(seconds)) {
    blend_ = 0.0f;
    return;
  }
  if (key_index_ >= rows) key_index_ = 0;
  time_in_key_ += seconds;
  uint32_t t = CatchGameBgAnmTable::GetTime(table_.RowAt(key_index_));
  while (uint32_t(time_in_key_ * 60.0f) >= t) {
    previous_ = CatchGameBgAnmTable::GetOverlayAlpha(table_.RowAt(key_index_));
    time_in_key_ -= float(t) / 60.0f;
    if (time_in_key_ < 0.0f) time_in_key_ = 0.0f;  // rounding must not wrap the frame count
    if (++key_index_ >= rows) key_index_ = 0;
    t = CatchGameBgAnmTable::GetTime(table_.RowAt(key_index_));
  }
  const float alpha = CatchGameBgAnmTable::GetOverlayAlpha(table_.RowAt(key_index_));
  blend_ = previous_ + (alpha - previous_) * (time_in_key_ * 60.0f / float(t));
}
