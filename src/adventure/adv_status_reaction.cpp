// The status displays' two step machines: the level-up banner and the
// reaction-voice ring that the player points into with the stick while
// someone talks.
#include <cmath>
#include <cstdio>

#include "adventure/adv_report.h"
#include "adventure/adv_status_displays.h"
#include "flash/flash_slots.h"
#include "kernel/string_hash.h"

namespace {

constexpr uint32_t kReactionKey = KtStringHash("reactionvoice");
constexpr int32_t kOpenFrames = 136;
constexpr int32_t kLeadIn = 120;
constexpr float kRadius = 120.0f;
constexpr float kOuterRing = 70.0f;
constexpr float kIconX = 1580.0f, kIconY = 510.0f;
constexpr float kPi = 3.14159265358979f;
// Answers by sector (0 straight up, clockwise), inner and outer ring.
constexpr int32_t kInner[8] = {3, 7, 11, 15, 13, 9, 5, 1};
constexpr int32_t kOuter[8] = {2, 6, 10, 14, 12, 8, 4, 0};

bool Moved(float x, float y) { return std::fabs(x) > 0.01f || std::fabs(y) > 0.01f; }

}  // namespace

void AdvStatusDisplays::_LevelUp() {
  const int32_t s = slots_[kLevelUp];
  switch (levelup_state_) {
    case 0:
      if (story_.SavedLevel() == story_.ShownLevel()) return;
      story_.SetShownLevel(story_.SavedLevel());
      levelup_state_ = 1;
      return;
    case 1:
      _Play(kLevelUp, "fl_in");
      _Active(kLevelUp, true);
      story_.PlaySe("Q7_SE_048", 1.0f);
      levelup_wait_ = 0;
      levelup_state_ = 2;
      return;
    case 2:
      if (!flash_.IsPlayEnd(s) || ++levelup_wait_ < 60) return;
      _Play(kLevelUp, "fl_out");
      levelup_state_ = 3;
      return;
    case 3:
      if (!flash_.IsPlayEnd(s)) return;
      _Play(kLevelUp, "fl_stop");
      levelup_state_ = 0;
      return;
    default:
      levelup_state_ = 0;
      return;
  }
}

void AdvStatusDisplays::_OpenReaction(bool message_waiting, float sx, float sy) {
  if (story_.IsUiHidden() || !message_waiting || !Moved(sx, sy)) return;
  if (story_.LastNamedSpeaker() == story_.PlayerCharacter() || story_.CurrentSpeaker() == 998) return;
  AdvReport("reaction ring: open");
  reaction_countdown_ = kOpenFrames;
  pointer_[0] = pointer_[1] = 0.0f;
  reaction_answer_ = -1;
  reaction_kind_ = -1;
  _Play(kReaction, "fl_in");
  states_[kReaction] = kShown;
  _Active(kReaction, true);
  if (slots_[kReactionIcon] >= 0 && states_[kReactionIcon] == kReady) {
    flash_.SetPosition(slots_[kReactionIcon], kIconX, kIconY);
    _Play(kReactionIcon, "fl_in");
    states_[kReactionIcon] = kShown;
    _Active(kReactionIcon, true);
  }
}

void AdvStatusDisplays::_Reaction(float sx, float sy, const AdvStatusInput& input) {
  const int32_t s = slots_[kReaction];
  if (reaction_countdown_ > kLeadIn) {
    --reaction_countdown_;
    return;
  }
  pointer_[0] += 4.0f * sx;
  pointer_[1] += 4.0f * sy;
  const float length = std::sqrt(pointer_[0] * pointer_[0] + pointer_[1] * pointer_[1]);
  if (length > kRadius) {
    pointer_[0] *= kRadius / length;
    pointer_[1] *= kRadius / length;
  }
  if (slots_[kReactionIcon] >= 0) flash_.SetPosition(slots_[kReactionIcon], kIconX + pointer_[0], kIconY + pointer_[1]);
  float angle = 0.0f;
  if (Moved(pointer_[0], pointer_[1])) {
    angle = std::atan2(pointer_[1], pointer_[0]) * 180.0f / kPi + 90.0f;
    while (angle < 0.0f) angle += 360.0f;
    while (angle >= 360.0f) angle -= 360.0f;
  }
  int32_t sector = static_cast<int32_t>(angle * 8.0f / 360.0f);
  sector = sector < 0 ? 0 : sector > 7 ? 7 : sector;
  const int32_t answer = std::fmin(length, kRadius) > kOuterRing ? kOuter[sector] : kInner[sector];
  if (answer != reaction_answer_) {
    reaction_answer_ = answer;
    flash_.SetDictionaryText(s, kReactionKey, story_.Text("ReactionVoice", story_.ReactionLine(answer)));
    char event[48];
    std::snprintf(event, sizeof event, "reaction ring: answer %d", answer);
    AdvReport(event);
  }
  if (Moved(sx, sy)) reaction_countdown_ = kLeadIn;
  --reaction_countdown_;
  const int32_t kind = (answer % 4) / 2;
  if (kind != reaction_kind_ && (reaction_kind_ != -1 || flash_.IsPlayEnd(s))) {
    reaction_kind_ = kind;
    _Play(kReaction, kind == 0 ? "fl_koutei" : "fl_hitei");
  }
  if (input.reaction_decide) {
    story_.PlayVoice(story_.ReactionVoice(answer), 1.0f);
    char event[128];
    std::snprintf(event, sizeof event, "reaction ring: answer %d chosen, voice \"%.64s\"", answer,
                  story_.ReactionVoice(answer));
    AdvReport(event);
    reaction_countdown_ = 0;
    _Play(kReaction, kind == 0 ? "fl_koutei_ok" : "fl_hitei_ok");
    _Play(kReactionIcon, "fl_out");
    story_.AddWait(20);
    states_[kReaction] = kOut;
    if (states_[kReactionIcon] == kShown) states_[kReactionIcon] = kOut;
  } else if (reaction_countdown_ <= 0 || input.cancel) {
    AdvReport(input.cancel ? "reaction ring: cancelled" : "reaction ring: timed out");
    story_.AddWait(10);
    _Play(kReaction, "fl_out");
    _Play(kReactionIcon, "fl_out");
    reaction_answer_ = -1;
    states_[kReaction] = kOut;
    if (states_[kReactionIcon] == kShown) states_[kReactionIcon] = kOut;
  }
}

bool AdvStatusDisplays::IsReactionVoiceBusy() const {
  if (reaction_answer_ < 0) return false;
  if (states_[kReaction] == kShown) return true;
  return story_.IsVoicePlaying(story_.ReactionVoice(reaction_answer_));
}
