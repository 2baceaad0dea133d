#include "trial_minigames/theory_arming_music.h"

#include <algorithm>
#include <cstdio>

#include "kernel/log.h"
#include "trial_minigames/theory_arming_host.h"
#include "trial_minigames/theory_arming_param.h"
#include "trial_minigames/theory_arming_status.h"

namespace {

// Beat-row columns past the named ones. The point's columns are not kX and
// kY: inside the class those are its buttons (2 and 3), which would read the
// BPM and a spare column as the note's point.
constexpr int32_t kHoldPower = 6;
constexpr int32_t kColumnX = 8;
constexpr int32_t kColumnY = 9;
constexpr int32_t kScaleStart = 10;
constexpr int32_t kScaleEnd = 11;
constexpr int32_t kRotationStart = 12;
constexpr int32_t kRotationEnd = 13;
constexpr int32_t kImpactFrames = 26;
// Frames a note lives past its impact moment.
constexpr int32_t kAfterImpact = 20;
constexpr float kOverhold = 1.3f;
constexpr float kMashFull = 10.0f;
constexpr int32_t kWordTextTable = 42;

constexpr const char* kButtonSe[4] = {"Q7_SE_406", "Q7_SE_409", "Q7_SE_408", "Q7_SE_407"};

const char* InLabel(int32_t kind) {
  return kind == TheoryArmingMusic::kHold   ? "fl_nagaosi_in"
         : kind == TheoryArmingMusic::kMash ? "fl_renda_in"
                                            : "fl_in";
}
const char* OutLabel(int32_t kind) {
  return kind == TheoryArmingMusic::kHold   ? "fl_nagaosi_out"
         : kind == TheoryArmingMusic::kMash ? "fl_renda_out"
                                            : "fl_out";
}

}  // namespace

int32_t TheoryGlyphSet(int32_t glyph_style, int32_t input_kind) {
  if (glyph_style == 1 || glyph_style == 2) return glyph_style;
  return input_kind == 2 ? 3 : 4;
}

int32_t TheoryNoteGlyphFrame(int32_t button, int32_t glyph_set) {
  static constexpr int32_t kFrames[4][4] = {{8, 9, 7, 10}, {12, 13, 11, 14}, {16, 17, 15, 18}, {21, 22, 20, 23}};
  if (button < 0 || button > 3 || glyph_set < 1 || glyph_set > 4) return -1;
  return kFrames[button][glyph_set - 1];
}

void TheoryArmingMusic::Load(int32_t stage_index) {
  view_.StartLoad(stage_index);
  state_ = 1;
}

void TheoryArmingMusic::Release() {
  state_ = 0;
  for (int32_t i = 0; i < kSlots; ++i) {
    if (slots_[i].word_sprite >= 0) view_.ReleaseWord(i);
    slots_[i].word_sprite = -1;
  }
  view_.Release();
}

void TheoryArmingMusic::SpawnNote(const TheoryArmingParam& param, TheoryArmingStatus& status, int32_t section,
                                  const char* row_label) {
  const DataTableRow row = param.GetMusicTable(section).FindRow(row_label);
  if (!row.IsValid()) return;
  const int32_t kind = TheoryMusicTable::GetSightType(row);
  if (kind == -1) return;  // a rest
  // A kind the glyph tables do not know: the beat spawns nothing.
  if (kind < kTap || kind > kMash) {
    KtLog(KtLogLevel::kWarning, "theory arming: beat %s has note kind %d (0-2 or -1); skipped", row_label, kind);
    return;
  }

  int32_t slot = 0;
  for (int32_t i = 0; i < kSlots; ++i) {
    if (slots_[i].active == 0 && view_.IsEffectEnded(i)) {
      slot = i;
      break;
    }
  }
  Slot& s = slots_[slot];
  if (s.word_sprite >= 0) view_.ReleaseWord(slot);
  s = Slot();
  s.active = 1;
  s.kind = kind;
  if (host_.GetSecondDifficulty() == 0) {
    s.button = kB;
  } else {
    int32_t button = row.GetS16(TheoryMusicTable::kButtonType);
    if (button == kNone) button = RandomSignedInt(&host_.GetRandom(), 3);
    if (button < kB || button > kY) {
      KtLog(KtLogLevel::kWarning, "theory arming: beat %s has button %d (0-4); B is asked", row_label, button);
      button = kB;
    }
    s.button = button;
  }
  s.x = static_cast<float>(row.GetU16(kColumnX));
  s.y = static_cast<float>(row.GetU16(kColumnY));
  s.scale_start = row.GetF32(kScaleStart);
  s.scale_end = row.GetF32(kScaleEnd);
  s.rotation_start = row.GetF32(kRotationStart);
  s.rotation_end = row.GetF32(kRotationEnd);
  const int32_t language = host_.GetTextLanguage();
  s.word_scale_start = TheoryMusicTable::GetTextScaleStart(row, language);
  s.word_scale_end = TheoryMusicTable::GetTextScaleEnd(row, language);
  s.lifetime = static_cast<float>(row.GetS32(kImpactFrames) + kAfterImpact);
  s.hold_target = static_cast<int32_t>(row.GetF32(kHoldPower));
  s.mash_power = row.GetF32(kHoldPower);

  s.word_priority = note_priority_ - 3;
  note_priority_ -= 4;
  effect_priority_ -= 1;
  s.parity = (spawn_count_ & 1) != 0 ? 1 : 0;
  s.order = ++order_;

  const DataTableRow word = param.GetWordTable().FindRow(TheoryMusicTable::GetWordLabel(row, status.stage_index));
  if (word.IsValid()) {
    s.voice = TheoryWordTable::PickVoice(word, host_.GetRandom());
    s.word = host_.GetText(kWordTextTable, word.GetU16(TheoryWordTable::kTextId));
    if (s.voice != nullptr && s.voice[0] != '\0') host_.PlayVoice(s.voice);
  }
  s.word_sprite = view_.CreateWord(slot, s.word, note_priority_);
  view_.Play(slot, TheoryArmingNoteView::kNote, InLabel(kind));
  view_.Play(slot, TheoryArmingNoteView::kCover, "fl_in");
  ++spawn_count_;
  char event[96];
  std::snprintf(event, sizeof(event), "theory arming: note %u spawned, kind %d, button %d", s.order, s.kind, s.button);
  host_.Report(event);
}

int32_t TheoryArmingMusic::Judge(const DataTableRow& base, int32_t index) const {
  const Slot& s = slots_[index];
  const int32_t j = (base.GetS16(TheoryBaseTable::kJustFrames) - 1) / 2;
  int32_t h = (base.GetS16(TheoryBaseTable::kHitFrames) - 1) / 2;
  if (host_.IsSkillEquipped("BEAT_HEAVEN")) h *= host_.GetSkillDelta("BEAT_HEAVEN");
  const int32_t distance = static_cast<int32_t>(s.lifetime - s.elapsed);
  if (s.judged != 0 || (distance <= 0 && s.holding == 0)) return kNoJudge;
  if (s.kind == kMash) return kMashLive;
  if (s.holding != 0) {
    const int32_t held = static_cast<int32_t>(s.held);
    const int32_t t = s.hold_target;
    if (held >= t - j && held <= t + j) return kReleaseCritical;
    if (held >= t - h - j && held <= t + h + j) return kReleaseHit;
    return kReleaseMiss;
  }
  if (distance > base.GetS16(TheoryBaseTable::kInputStart)) return kNoJudge;
  if (distance >= kAfterImpact - j && distance <= kAfterImpact + j) return kPressCritical;
  if (distance >= kAfterImpact - h - j && distance <= kAfterImpact + h + j) return kPressHit;
  return kPressMiss;
}

int32_t TheoryArmingMusic::_FindTarget() const {
  // The oldest live note by spawn order: the priority counters fall below 0
  // after 2,500 notes, and a battle must stay playable past that.
  int32_t target = -1;
  for (int32_t i = 0; i < kSlots; ++i) {
    const Slot& s = slots_[i];
    if (s.active == 0 || s.judged != 0) continue;
    if (target < 0 || s.order < slots_[target].order) target = i;
  }
  return target;
}

void TheoryArmingMusic::ApplyJudgement(TheoryArmingStatus& status, int32_t slot) {
  host_.PlaySe(status.ApplyJudgement(slots_[slot].result));
  char event[96];
  std::snprintf(event, sizeof(event), "theory arming: note %u judged, result %d", slots_[slot].order,
                slots_[slot].result);
  host_.Report(event);
}

void TheoryArmingMusic::HandleInput(const TheoryArmingParam& param, TheoryArmingStatus& status,
                                    const TheoryArmingPad& pad) {
  for (int32_t b = 0; b < 4; ++b) {
    if ((pad.pressed & (1u << b)) != 0) host_.PlaySe(kButtonSe[b]);
  }
  const int32_t target = _FindTarget();
  if (target < 0) return;
  const int32_t judge = Judge(param.GetBaseRow(), target);
  if (judge == kNoJudge) return;
  Slot& s = slots_[target];
  const bool fever = status.fever != 0;

  if (s.kind == kMash) {
    if (pad.pressed == 0) return;
    const bool doubled = host_.GetSecondDifficulty() == 0 || fever;
    s.mash_total += doubled ? 2.0f * s.mash_power : s.mash_power;
    if (s.mash_total < kMashFull) return;
    host_.Vibrate("Riron_Clitical");
    status.beat_pulse = 1;
    view_.Play(target, TheoryArmingNoteView::kNote, "fl_renda_out");
    view_.Play(target, TheoryArmingNoteView::kCover, "fl_out");
    view_.Play(target, TheoryArmingNoteView::kEffect, "fl_critical_in");
    s.result = kTheoryMashSuccess;
    s.judged = 1;
    view_.HideWord(target);
    ApplyJudgement(status, target);
    return;
  }

  if (s.holding != 0) {
    const int32_t button = s.fever_button >= 0 ? s.fever_button : s.button;
    if ((pad.released & (1u << button)) == 0) return;
    if (judge == kReleaseMiss) {
      s.result = kTheoryMiss;
      view_.Play(target, TheoryArmingNoteView::kEffect, "fl_miss_in");
    } else if (judge == kReleaseHit) {
      s.result = kTheoryHit;
      host_.Vibrate("Riron_Hit");
      view_.Play(target, TheoryArmingNoteView::kEffect,
                 host_.IsSkillEquipped("BEAT_HEAVEN") ? "fl_hit_sk_in" : "fl_hit_in");
      status.beat_pulse = 1;
    } else {
      s.result = kTheoryCritical;
      host_.Vibrate("Riron_Clitical");
      view_.Play(target, TheoryArmingNoteView::kEffect, "fl_critical_in");
      status.beat_pulse = 1;
    }
    view_.Play(target, TheoryArmingNoteView::kCover, "fl_out");
    view_.Play(target, TheoryArmingNoteView::kNote, "fl_nagaosi_out");
    s.judged = 1;
    view_.HideWord(target);
    s.holding = 0;
    ApplyJudgement(status, target);
    return;
  }

  if ((pad.pressed & 0xFu) == 0) return;
  if (fever) {
    for (int32_t b = 0; b < 4; ++b) {
      if ((pad.pressed & (1u << b)) != 0) {
        s.fever_button = b;
        break;
      }
    }
  } else if ((pad.pressed & (1u << s.button)) == 0) {
    // A different face button: a MISS at once.
    s.result = kTheoryMiss;
    view_.Play(target, TheoryArmingNoteView::kEffect, "fl_miss_in");
    view_.Play(target, TheoryArmingNoteView::kNote, "fl_out");
    view_.Play(target, TheoryArmingNoteView::kCover, "fl_out");
    s.judged = 1;
    view_.HideWord(target);
    ApplyJudgement(status, target);
    return;
  }
  if (judge == kPressMiss) {
    s.result = kTheoryMiss;
    view_.Play(target, TheoryArmingNoteView::kEffect, "fl_miss_in");
  } else if (judge == kPressHit) {
    s.result = kTheoryHit;
    host_.Vibrate("Riron_Hit");
    view_.Play(target, TheoryArmingNoteView::kEffect,
               host_.IsSkillEquipped("BEAT_HEAVEN") ? "fl_hit_sk_in" : "fl_hit_in");
    status.beat_pulse = 1;
  } else {
    s.result = kTheoryCritical;
    host_.Vibrate("Riron_Clitical");
    view_.Play(target, TheoryArmingNoteView::kEffect, "fl_critical_in");
    status.beat_pulse = 1;
  }
  if (s.kind == kTap) {
    view_.Play(target, TheoryArmingNoteView::kNote, "fl_out");
    view_.Play(target, TheoryArmingNoteView::kCover, "fl_out");
    s.judged = 1;
    view_.HideWord(target);
    if (s.result == kTheoryCritical) view_.BreakWord(target, 30.0f, 30);
    if (s.result == kTheoryHit) view_.BreakWord(target, 5.0f, 15);
  } else {
    s.holding = 1;  // also after a MISS press: the release is judged again
  }
  ApplyJudgement(status, target);
}

void TheoryArmingMusic::BreakNotes() {
  for (int32_t i = 0; i < kSlots; ++i) {
    Slot& s = slots_[i];
    // A note whose word could not be made ends with the others: left flying
    // it would be judged a MISS in the next section.
    if (s.active == 0 || s.judged != 0) continue;
    view_.Play(i, TheoryArmingNoteView::kNote, "fl_out");
    view_.Play(i, TheoryArmingNoteView::kCover, "fl_out");
    if (s.word_sprite >= 0) {
      view_.BreakWord(i, 60.0f, 90);
      view_.HideWord(i);
    }
    _Free(i);
  }
}

void TheoryArmingMusic::_Free(int32_t slot) {
  slots_[slot].judged = 0;
  slots_[slot].active = 0;
  slots_[slot].holding = 0;
}

void TheoryArmingMusic::Update(const TheoryArmingParam& /*param*/, TheoryArmingStatus& status) {
  if (state_ == 1 || state_ == 2) {
    if (view_.IsReady()) state_ = 3;
    return;
  }
  if (state_ != 3) return;
  word_style_ = status.stage_index == 5 ? 53 : 39;
  for (int32_t i = 0; i < kSlots; ++i) {
    if (slots_[i].active == 0) continue;
    _ShowGlyphs(status, i);
    // Every live note runs its clock, with or without a word: a note whose
    // word could not be made must still time out.
    if (slots_[i].holding != 0) {
      _TrackHold(status, i);
    } else {
      _Animate(status, i);
    }
  }
}

void TheoryArmingMusic::_ShowGlyphs(const TheoryArmingStatus& status, int32_t i) {
  const Slot& s = slots_[i];
  const int32_t set = host_.GetGlyphSet();
  if (s.kind == kMash) {
    static constexpr const char* kMashGlyphs[4] = {"i_000", "i_001", "i_002", "i_003"};
    for (int32_t b = 0; b < 4; ++b) {
      const int32_t frame = TheoryNoteGlyphFrame(b, set);
      if (frame >= 0) view_.SetNotePartFrame(i, kMashGlyphs[b], frame);
    }
    return;
  }
  // In fever any button hits: the note shows the fever glyph while the
  // concentration lasts two more seconds of drain.
  const bool fever_glyph = status.fever != 0 && int64_t{status.concentration} >= int64_t{60} * status.fever_drain * 2;
  const int32_t frame = fever_glyph ? kTheoryNoteFeverGlyphFrame : TheoryNoteGlyphFrame(s.button, set);
  if (frame >= 0) view_.SetNotePartFrame(i, "p_bt", frame);
}

void TheoryArmingMusic::_Animate(TheoryArmingStatus& status, int32_t i) {
  Slot& s = slots_[i];
  const float e = s.lifetime > 0.0f ? s.elapsed / s.lifetime : 1.0f;
  s.elapsed += 1.0f;
  // The next frame's press lands on the impact moment (the middle of the
  // CRITICAL window): what a scripted player waits for.
  if (s.judged == 0 && static_cast<int32_t>(s.lifetime - s.elapsed) == kAfterImpact) {
    char event[64];
    std::snprintf(event, sizeof(event), "theory arming: note %u at its impact", s.order);
    host_.Report(event);
  }
  s.scale = s.scale_start + (s.scale_end - s.scale_start) * e;
  s.word_rotation = s.rotation_start + (s.rotation_end - s.rotation_start) * e;
  s.word_scale = s.word_scale_start + (s.word_scale_end - s.word_scale_start) * e;
  view_.Place(i, s.x, s.y, s.scale, s.word_rotation, s.word_scale);
  const bool pattern0 = status.attack_active != 0 && status.current_attack >= 0 &&
                        status.current_attack < TheoryArmingStatus::kAttacks &&
                        status.attack_pattern[status.current_attack] == 0;
  view_.SetCoverVisible(i, pattern0 && status.fever == 0 && s.parity == 1);
  if (e < 1.0f) return;
  if (s.judged == 0) {
    view_.Play(i, TheoryArmingNoteView::kNote, OutLabel(s.kind));
    view_.Play(i, TheoryArmingNoteView::kEffect, "fl_miss_in");
    view_.Play(i, TheoryArmingNoteView::kCover, "fl_out");
    s.result = s.kind == kMash ? kTheoryMashFailure : kTheoryMiss;
    ApplyJudgement(status, i);
  }
  view_.HideWord(i);
  _Free(i);
}

void TheoryArmingMusic::_TrackHold(TheoryArmingStatus& status, int32_t i) {
  Slot& s = slots_[i];
  // A hold target of 0 frames is held at once: a target of 1.
  const float target = static_cast<float>(std::max(s.hold_target, 1));
  const float b = std::min(s.held / target, kOverhold);
  s.held += 1.0f;
  if (b < kOverhold) return;
  view_.Play(i, TheoryArmingNoteView::kNote, "fl_nagaosi_out");
  view_.Play(i, TheoryArmingNoteView::kEffect, "fl_miss_in");
  view_.Play(i, TheoryArmingNoteView::kCover, "fl_out");
  s.result = kTheoryMiss;
  ApplyJudgement(status, i);
  view_.HideWord(i);
  _Free(i);
}
