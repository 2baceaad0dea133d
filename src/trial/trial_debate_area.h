#pragma once
// The trial controller's debate data areas as the statement players walk
// them: per area the statements the loader read (the fields the players
// use), the cursor, timer and marks, and for the rebuttal its sections. The
// nonstop and kokovekto debates share one area, the panic debate has one
// per lane. Filled from a checked debate file (TrialDebateArea::Fill).
#include <cstddef>
#include <cstdint>

#include "formats/debate_file.h"

struct TrialStatementData {
  int32_t type = 0;  // 0 spoken, 1 recolour, 2 section break, 3 break (panic), 4 camera cut
  int32_t position = -1;
  int32_t text_index = -1;  // the story's statement it shows
  int32_t speaker = -1, face = 0;
  int32_t second_character = -1;
  int32_t effect_slot = -1, effect_parameter = 0;
  int32_t lighting = -1;
  int32_t lane_camera = -1;
  int32_t answer_bullet = -1;
  int32_t split_switch = 0;
  float split[4] = {};  // centre x, y, angle A, angle B
  float split_tween = 0.0f;
  float duration = 0.0f;
  float voice_delay = 0.0f;
  // The rebuttal's tug-gauge pushes: when the statement is cut through
  // (value K) and when it ends untouched (value L, the opponent's push).
  int32_t gauge_push = 0, end_push = 0;
  // The scrum: the wheel place an answer (an odd statement) starts in.
  int32_t pair_slot = -1;
};

struct TrialSection {
  int32_t first = 0, count = 0, break_index = -1;
  int32_t speakers = 1;  // what the status HUD shows while the section runs
  // The entry's values 1-4 and its time in frames: the rebuttal's round
  // (gauge start, win threshold, sword-lock presses, sword-lock on a win)
  // and its sword-lock frames.
  int32_t values[4] = {};
  float time = 0.0f;
  int32_t Last() const { return first + count - 1; }
  int32_t NextStart() const { return first + count; }
};

struct TrialDebateArea {
  static constexpr int32_t kMaxStatements = debate_layout::kMaxStatements;
  int32_t count = 0;
  int32_t speakers = 0;
  int32_t time_limit = 0;
  int32_t right_index = -1, right_id = -1;
  TrialStatementData statements[kMaxStatements];
  int32_t section_count = 0;
  TrialSection sections[kMaxStatements];
  int32_t pair_count = 0;

  // What the players move.
  int32_t cursor = -1;
  float timer = 0.0f;
  int32_t current_byte = 255, previous_byte = 0;
  float voice_mark = 1.0f;
  int32_t restarts = 0;
  int32_t lane_speaker = -1;  // the panic: the lane's speaker (the camera aims at it on a miss)
  int32_t voice_handle = -1;
  float voice_delay = 0.0f;
  int32_t section = 0, section_retried = 0, retried = 0;

  void Clear() { *this = TrialDebateArea(); }
  void ResetStatements() {
    cursor = -1;
    current_byte = 255;
    previous_byte = 0;
    timer = 0.0f;
  }
  const TrialSection& CurrentSection() const { return sections[section >= 0 && section < section_count ? section : 0]; }
  // The statements and sections of a file ReadDebateFile has checked.
  void Fill(DebateKind kind, const uint8_t* bytes, const DebateFileInfo& info);
};
