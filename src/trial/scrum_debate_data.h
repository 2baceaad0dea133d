#pragma once
// What the trial controller hands the scrum debate: its data record (the time
// limit, the climax's five rounds and ten button prompts, the speed-mode
// byte the debate writes back) and each statement as it is started (its
// number, length and camera shot beside what the board shows of it). The
// controller's debate-data loader builds them; tests build them in code.
#include <cstdint>

struct DebateStatementText;
struct DebateScrumRecord;

// One round of the climax: how many right presses push it up, how many wrong
// ones (or the time limit) push it down, and the camera shot while it runs.
struct ScrumClimaxRound {
  int32_t rightNeeded = 1;
  int32_t wrongAllowed = 1;
  float timeLimit = 0.0f;  // frames
  int32_t cameraPattern = -1;
  int32_t character = -1;
};

// One button prompt: the face button (0-3) and the ranges its presses needed
// and its time on screen are drawn from.
struct ScrumClimaxPrompt {
  int32_t button = 0;
  int32_t fewestPresses = 1;
  int32_t mostPresses = 1;
  float shortestTime = 0.0f;  // frames
  float longestTime = 0.0f;
};

struct ScrumDebateData {
  static constexpr int32_t kRounds = 5;
  static constexpr int32_t kPrompts = 10;
  int32_t timeLimit = 0;  // frames
  int32_t flag = 0;       // the record's sixth byte
  ScrumClimaxRound rounds[kRounds];
  ScrumClimaxPrompt prompts[kPrompts];
  uint8_t speedMode = 0;  // written by the debate, read by the controller
};

// One statement as the controller starts it.
struct ScrumDebateStatement {
  int32_t number = 0;
  int32_t length = 0;          // display length, frames
  int32_t cameraPattern = -1;  // view 0's shot, -1 none
  int32_t cameraCharacter = -1;
  const DebateStatementText* text = nullptr;
  const DebateScrumRecord* record = nullptr;
};
