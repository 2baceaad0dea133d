#pragma once
// The records a nonstop, mass-panic or kokovekto debate is started and fed
// with, as the trial controller's debate-data loader builds them. Only the
// fields the debate reads are kept; the debate writes back its speed mode.
#include <cstdint>

// Nonstop and kokovekto. A camera pattern of 0 picks the default one.
struct NonstopDebateData {
  uint16_t timeLimit = 0;  // frames
  uint8_t silencerAllowed = 0;
  uint8_t lieAllowed = 0;
  uint8_t performance = 0;  // 0: the intro starts stand performance 2
  int8_t statementCount = 0;
  uint16_t introTarget = 0;  // character the intro's camera looks at
  uint16_t introPattern = 0, readyPattern = 0, refutePattern = 0;
  uint8_t speedMode = 0;  // written by the debate
};

// Mass panic: three lanes, one per view.
struct MassPanicLaneData {
  uint8_t statementCount = 0;
  uint16_t introPattern = 0, readyPattern = 0, refutePattern = 0;
};
struct MassPanicData {
  static constexpr int32_t kLanes = 3;
  uint16_t timeLimit = 0;
  uint8_t silencerAllowed = 0;
  MassPanicLaneData lanes[kLanes];
  uint16_t hitsNeeded = 1;
  uint8_t speedMode = 0;
};

// One statement of the debate's script: what refutes it and how its speaker moves.
struct NonstopStatementData {
  int16_t number = 0;
  uint16_t displayLength = 0;   // frames
  int16_t bullets[2] = {-1, -1};  // the expected bullets; -1 none
  int16_t perfectSpot = -1;
  int16_t timeBonus = 0;  // seconds
  int32_t view = 0;       // lane
  int32_t speaker = -1;   // character id
  int32_t standMove = 0;  // 0 none, 1 move, 2 move and come back
  float standRadius = 0.0f, standHeight = 0.0f, standDuration = 0.0f;
  int32_t cameraPattern = -1;  // -1 none
  int32_t cameraBlend = 15;
};
