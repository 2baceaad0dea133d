#pragma once
// The trial controller's records that the rebuttal showdown reads: the
// showdown's data, the current round and each statement's data. The
// controller's data loader fills them (tests build them in code); the
// showdown keeps pointers and writes only the speed-mode byte and the
// countdown to the next statement.
#include <cstdint>

struct RebuttalData {
  uint16_t time_limit = 0;  // frames
  // The intro's two camera patterns (0: 721 and 723) and their characters.
  uint16_t intro_pattern[2] = {};
  int16_t intro_chara[2] = {};
  // The refutation's camera pattern (0: 714) and character.
  uint16_t refute_pattern = 0;
  int16_t refute_chara = 0;
  uint8_t speed_mode = 0;  // written by the showdown
  float next_statement_countdown = 0.0f;  // the controller's, in frames
};

struct RebuttalRoundData {
  uint8_t first = 0;
  int16_t gauge_start = 50;
  int16_t gauge_threshold = 70;
  int16_t last_statement = 0;  // the loop's last statement number
  int16_t lock_presses = 0;    // sword-lock presses needed
  uint8_t lock_on_win = 0;     // 1 sends a won round to a sword-lock
  int16_t lock_frames = 0;     // sword-lock frame limit
};

struct RebuttalStatementData {
  int16_t number = 0;
  uint16_t display_length = 0;  // frames
  int16_t expected[2] = {-1, -1};  // the blades that refute it
  int16_t perfect_spot = -1;
  int16_t time_bonus = 0;  // seconds
  int16_t gauge_push = 0;  // the tug gauge's move when it is cut through
  int32_t view = 0;
  int32_t speaker = 0;
  // View 0's pattern on the speaker, view 1's on the second character (-1 none).
  int32_t camera_pattern[2] = {-1, -1};
  int32_t second_chara = 0;
  int32_t blend_frames = 15;
};
