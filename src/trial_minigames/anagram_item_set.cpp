#include "trial_minigames/anagram_item_set.h"

#include <cmath>

#include "kernel/log.h"
#include "trial_minigames/anagram_item_task.h"

namespace {

// A broken frame timer must not poison the accumulator or the flight for
// good (a NaN never reaches 6 ticks nor a progress of 1).
float UsableTimeStep(float time_step) { return std::isfinite(time_step) && time_step > 0.0f ? time_step : 0.0f; }

}  // namespace

bool AnagramItemSet::Setup(uint32_t item_count, const AnagramAnswerTable* answer_table) {
  mode_ = kModeNone;
  phase_ = Phase::kIdle;
  for (AnagramItemEntry& entry : entries_) entry.state = AnagramItemEntry::kFree;
  tick_accumulator_ = 0.0f;
  answer_position_ = 0;
  flight_start_ = flight_velocity_ = flight_acceleration_ = {};
  flight_progress_ = 0.0f;
  time_step_ = 0.0f;
  item_count_ = 0;
  answer_table_ = nullptr;

  if (item_count == 0 || item_count > kMaxItems) {
    KtLog(KtLogLevel::kError, "AnagramItemSet: %u items asked for; the set holds 1 to %u", item_count, kMaxItems);
    return false;
  }
  if (answer_table == nullptr || answer_table->GetUsableRowCount() == 0) {
    KtLog(KtLogLevel::kError, "AnagramItemSet: the answer has no rows");
    return false;
  }
  item_count_ = item_count;
  answer_table_ = answer_table;
  return true;
}

void AnagramItemSet::SetShaders(Kt2PixelShader* item_shader, Kt2PixelShader* font_shader,
                                Kt2PixelShader* layer_font_shader) {
  item_shader_ = item_shader;
  font_shader_ = font_shader;
  layer_font_shader_ = layer_font_shader;
}

bool AnagramItemSet::Start() {
  if (item_count_ == 0) return false;
  mode_ = kModeDrift;
  phase_ = Phase::kFirstFrame;
  for (uint32_t i = 0; i < item_count_; ++i) {
    const AnagramItemEntry& entry = entries_[i];
    AnagramItemInit init;
    init.task = entry.task;
    init.resource_file = resource_file_;
    init.item_shader = item_shader_;
    init.font_shader = font_shader_;
    init.layer_font_shader = layer_font_shader_;
    init.font_slot = font_slot_;
    init.x = entry.x;
    init.y = entry.y;
    init.picture = entry.picture;
    init.character = entry.character;
    init.angle = entry.angle;
    init.horizontal_scale = entry.horizontal_scale;
    init.vertical_scale = entry.vertical_scale;
    PostInitAnagramItemTask(init);
  }
  return true;
}

void AnagramItemSet::Step() {
  switch (phase_) {
    case Phase::kIdle:
      break;
    case Phase::kFirstFrame:
      PostItemParams(0.0f);
      phase_ = Phase::kRunning;
      break;
    case Phase::kRunning:
      PostItemParams(time_step_);
      break;
  }
}

void AnagramItemSet::Update(float time_step) {
  time_step_ = UsableTimeStep(time_step);
  if (mode_ != kModeFlight) return;
  flight_progress_ += 2.0f * time_step_;
  if (flight_progress_ >= 1.0f) flight_progress_ = 1.0f;
}

bool AnagramItemSet::Throw(uint32_t index, float target_x, float target_y) {
  if (index >= item_count_) return false;
  AnagramItemEntry& entry = entries_[index];
  mode_ = kModeFlight;
  entry.state = AnagramItemEntry::kInFlight;
  flight_start_ = {entry.x, entry.y, 1.0f, 1.0f};
  flight_velocity_ = {entry.vx, entry.vy, -2.0f, 0.0f};
  flight_acceleration_ = {2.0f * (target_x - entry.x - entry.vx), 2.0f * (target_y - entry.y - entry.vy), 4.0f, 0.0f};
  flight_progress_ = 0.0f;
  return true;
}

// At most one sample per call; surplus ticks carry over to later calls. A
// flight holds the others' trails still: no ticks are counted meanwhile.
uint32_t AnagramItemSet::_TakeTrailSample(float time_step) {
  if (mode_ == kModeFlight) return 0;
  const float ticks = std::floor(UsableTimeStep(time_step) * float(kTicksPerSecond) + 0.5f);
  uint32_t push = 0;
  if (tick_accumulator_ + ticks >= float(kTicksPerSample)) {
    tick_accumulator_ -= float(kTicksPerSample);
    push = 1;
  }
  tick_accumulator_ += ticks;
  return push;
}

void AnagramItemSet::PostItemParams(float time_step) {
  const uint32_t push = _TakeTrailSample(time_step);
  const float s = flight_progress_;
  for (uint32_t i = 0; i < item_count_; ++i) {
    const AnagramItemEntry& entry = entries_[i];
    AnagramItemParams params;
    params.task = entry.task;
    params.picture = entry.picture;
    params.character = entry.character;
    params.time_step = time_step;
    if (entry.state == AnagramItemEntry::kInFlight) {
      // z = 1 - 2s + 2s^2 stays at or above 0.5: the division is safe.
      const float px = flight_start_.x + flight_velocity_.x * s + 0.5f * flight_acceleration_.x * s * s;
      const float py = flight_start_.y + flight_velocity_.y * s + 0.5f * flight_acceleration_.y * s * s;
      const float pz = flight_start_.z + flight_velocity_.z * s + 0.5f * flight_acceleration_.z * s * s;
      params.visible = 1;
      params.in_view = 0;
      params.trail = 1;
      params.push = 1;  // a flying letter leaves a sample every frame
      params.x = px / pz;
      params.y = py / pz;
      params.scale = 1.0f / pz;
      params.angle = 0.0f;
      params.horizontal_scale = 1.0f;
      params.vertical_scale = 1.0f;
    } else {
      params.visible = entry.state == AnagramItemEntry::kOnField || entry.state == AnagramItemEntry::kFrozen ? 1 : 0;
      params.in_view = 1;
      params.trail = entry.state == AnagramItemEntry::kFrozen ? 1 : 0;
      params.push = push;
      params.x = entry.x;
      params.y = entry.y;
      params.scale = 1.0f;
      params.angle = entry.angle;
      params.horizontal_scale = entry.horizontal_scale;
      params.vertical_scale = entry.vertical_scale;
    }
    PostApplyAnagramItemParams(params);
  }
}

void AnagramItemSet::AcceptLetter() {
  mode_ = kModeDrift;
  const uint32_t rows = answer_table_ != nullptr ? answer_table_->GetUsableRowCount() : 0;
  if (rows > 0) {
    const uint32_t last = rows - 1;
    // One row on, then past the rows that need no catching; never beyond the
    // last row (a position beyond it, from a table swapped under the set, is
    // pulled back to it).
    uint32_t k = answer_position_ < last ? answer_position_ + 1 : last;
    for (AnagramAnswerCursor row(answer_table_, k); k < last && row.IsPreDisplayEmpty() != 0; row.Next()) ++k;
    answer_position_ = k;
  }
  for (AnagramItemEntry& entry : entries_) {
    if (entry.state == AnagramItemEntry::kInFlight) entry.state = AnagramItemEntry::kCollected;
  }
}
