#include "trial/trial_debate_area.h"

#include <algorithm>

namespace {

constexpr int32_t kFrames = 60;

// Seconds to whole frames, as the game keeps them (16 bits).
float Frames(float seconds) { return static_cast<float>(static_cast<int16_t>(seconds * kFrames)); }

}  // namespace

void TrialDebateArea::Fill(DebateKind kind, const uint8_t* bytes, const DebateFileInfo& info) {
  count = std::min(info.statement_count, kMaxStatements);
  speakers = info.speakers;
  right_index = info.right_index;
  right_id = info.right_id;
  pair_count = info.pair_count;
  const bool scrum = kind == DebateKind::kScrum;
  const DebateRecordLayout& header = scrum ? kScrumHeaderLayout : kDebateHeaderLayout;
  time_limit = DebateIntField(bytes, header, "time_limit") * kFrames;
  const DebateRecordLayout& layout = scrum ? kScrumStatementLayout : kDebateStatementLayout;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* record = bytes + DebateStatementOffset(kind, i);
    TrialStatementData& s = statements[i];
    s.speaker = DebateIntField(record, layout, "speaker");
    s.face = DebateIntField(record, layout, "face");
    if (scrum) {
      s.duration = Frames(DebateFloatField(record, layout, "seconds"));
      s.text_index = DebateIntField(record, layout, "text_index");
      s.pair_slot = DebateIntField(record, layout, "pair_slot");
      continue;
    }
    s.type = DebateIntField(record, layout, "type");
    s.position = DebateIntField(record, layout, "position");
    s.text_index = DebateIntField(record, layout, "text_index");
    s.effect_slot = DebateIntField(record, layout, "effect_slot");
    s.effect_parameter = DebateIntField(record, layout, "effect_parameter");
    s.lighting = DebateIntField(record, layout, "lighting");
    s.lane_camera = DebateIntField(record, layout, "lane_camera");
    s.answer_bullet = DebateIntField(record, layout, "answer_bullet");
    s.split_switch = DebateIntField(record, layout, "split_switch");
    s.duration = Frames(DebateFloatField(record, layout, "duration"));
    s.voice_delay = kind == DebateKind::kRebuttal ? 0.0f : Frames(DebateFloatField(record, layout, "voice_delay"));
    for (int32_t k = 0; k < 4; ++k) s.split[k] = DebateFloatField(record, layout, "split", k);
    s.split_tween = DebateFloatField(record, layout, "split_tween");
    s.second_character = DebateIntField(record, layout, "second_character");
    if (kind == DebateKind::kRebuttal) {
      s.gauge_push = DebateIntField(record, layout, "value_k");
      s.end_push = DebateIntField(record, layout, "value_l");
    }
  }
  section_count = std::min(info.section_count, kMaxStatements);
  for (int32_t i = 0; i < section_count; ++i) {
    sections[i] = {info.sections[i].first, info.sections[i].count, info.sections[i].break_index};
    const uint8_t* entry = bytes + DebateSectionOffset(count, info.sections[i].first);
    for (int32_t k = 0; k < 4; ++k) sections[i].values[k] = DebateIntField(entry, kDebateSectionLayout, "values", k);
    sections[i].time = Frames(DebateFloatField(entry, kDebateSectionLayout, "time"));
  }
}
