#include "flash/game_flash_timeline.h"

#include "flash/game_flash_data.h"
#include "flash/game_flash_tag.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"

GameFlashTimeline::GameFlashTimeline(GameFlashTimelineHost* host, const GameFlashTimelineData* data)
    : host_(host), data_(data), layer_(host, data != nullptr ? data->GetDepthCount() : 0) {}

GameFlashTimeline::~GameFlashTimeline() { layer_.RemoveAll(); }

uint32_t GameFlashTimeline::GetFrameCount() const { return data_ != nullptr ? data_->GetFrameCount() : 0; }

void GameFlashTimeline::Reset() {
  GameFlashLayerObject::Reset();
  current_frame_ = 0;
  hold_frame_ = 0;
  state_ = 0;
  action_bits_ = 0;
  position_ = 0.0f;
  layer_.RemoveAll();
}

void GameFlashTimeline::Rewind() {
  current_frame_ = 0;
  hold_frame_ = 0;
  action_bits_ = 0;
  position_ = 0.0f;
  layer_.RemoveAll();
}

void GameFlashTimeline::ExecuteFrame(uint32_t frame) {
  // Past the frames (never in a checked file) counts as the end frame.
  const GameFlashFrame* entry = frame < GetFrameCount() ? &data_->GetFrame(frame) : nullptr;
  if (entry == nullptr || entry->IsEndFrame() || entry->tag_list == nullptr) {
    state_ &= ~kStatePlaying;
    if (current_frame_ != 0) --current_frame_;
    position_ = static_cast<float>(current_frame_);
    return;
  }
  for (uint32_t i = 0; i < entry->tag_count; ++i) {
    if (GameFlashTagData* tag = entry->tag_list[i]) tag->Execute(this);
  }
}

void GameFlashTimeline::DrawChildren(KtPassNode* node, const GameFlashDrawParams* params, float sort_key) {
  layer_.Draw(node, params, sort_key);
}

void GameFlashTimeline::Advance() {
  if ((state_ & (kStatePlaying | kStateGotoPending)) == 0) return;
  if (state_ & kStateGotoPending) {
    const uint32_t target = static_cast<uint32_t>(position_);
    uint32_t start = 0;
    if (state_ & kStateGotoHold) {
      start = hold_frame_;
      hold_frame_ = 0;
      if (start > target) start = target;
    } else {
      Rewind();
      state_ = kStatePlaying;
    }
    state_ |= kStatePlaying | kStateSeeking;
    for (uint32_t f = start; f < target; ++f) {
      ExecuteFrame(f);
      layer_.UpdateAll();
    }
    state_ &= ~(kStateGotoPending | kStateSeeking | kStateGotoHold);
    position_ = static_cast<float>(target);
  }
  float remaining = advance_amount_;
  for (;;) {
    current_frame_ = static_cast<uint32_t>(position_);
    ExecuteFrame(current_frame_);
    if (state_ & kStateGotoPending) break;
    if (state_ & kStateStepHold) {
      state_ &= ~kStateStepHold;
      break;
    }
    if ((state_ & kStatePlaying) == 0) break;
    const float step = remaining < 1.0f ? remaining : 1.0f;
    remaining -= step;
    position_ += step;
    current_frame_ = static_cast<uint32_t>(position_);
    if (advance_amount_ == 0.0f || !(remaining > 0.0f)) break;
  }
}

int32_t GameFlashTimeline::GotoLabel(uint32_t label_hash) {
  if (data_ == nullptr) return -1;
  const int32_t frame = data_->FindFrameByLabelHash(label_hash);
  if (frame < 0) return -1;
  current_frame_ = static_cast<uint16_t>(frame);
  position_ = static_cast<float>(current_frame_);
  state_ = (state_ | kStateGotoPending) & ~kStateGotoHold;
  return frame;
}

int32_t GameFlashTimeline::GotoLabelName(const char* name) {
  if (name == nullptr) return -1;
  return GotoLabel(KtStringHash(name));
}

bool GameFlashTimeline::GotoFrame(uint32_t frame, bool rewind) {
  const uint32_t count = GetFrameCount();
  if (count == 0 || frame > count - 1) {
    KtLog(KtLogLevel::kWarning, "flash: goto frame %u refused, the timeline ends at frame %u", frame,
          count == 0 ? 0u : count - 1);
    return false;
  }
  // A goto still waiting for the next update keeps its start: a rebuild
  // stays a rebuild, and a replay on top starts from the frame current at the
  // first request (the frames between were never run).
  if (rewind) {
    state_ &= ~kStateGotoHold;
  } else if ((state_ & kStateGotoPending) == 0) {
    hold_frame_ = current_frame_;
    state_ |= kStateGotoHold;
  }
  current_frame_ = frame;
  position_ = static_cast<float>(frame);
  state_ |= kStateGotoPending;
  return true;
}

bool GameFlashTimeline::IsTimelineStopped() const {
  if (state_ & kStateGotoPending) return false;
  return (state_ & kStatePlaying) == 0;
}

GameFlashMainTimeline::GameFlashMainTimeline(GameFlashTimelineHost* host, const GameFlashTimelineData* data)
    : GameFlashTimeline(host, data) {
  state_ = kStatePlaying;
}

void GameFlashMainTimeline::Update() {
  Advance();
  layer_.UpdateAll();
}
