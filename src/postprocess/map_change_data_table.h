#pragma once
// The map-change effect: a colour pattern that covers the screen while the
// story changes the scene, then uncovers the new one. The story starts it
// (StartEffect), waits until the screen is covered, changes the map, and
// lets it return: in the plain form by its return flag, in the 2.5D form by
// the start word once the effect's 2.5D stage is ready. One object for the
// whole program; it steps once per logic frame (Update, from the per-frame
// 2D services).
//
// The pattern is drawn by the screen layers' own work; this object holds the
// timing and the words the story reads.
#include <cstdint>

class MapChangeDataTable {
 public:
  enum State : int32_t {
    kIdle = 1,
    kCovering = 2,   // the pattern comes in
    kCovered = 3,    // the screen is hidden; waits for the return
    kReturning = 4,  // the pattern goes away
  };
  static constexpr int32_t kKinds = 6;          // patterns 0-5
  static constexpr int32_t kRandomKind = 6;     // a random pattern of 0-5
  static constexpr int32_t kCoverFrames = 30;   // frames of the pattern coming in
  static constexpr int32_t kReturnFrames = 30;  // and going away

  static MapChangeDataTable* GetInstance();

  // Only while idle: takes the form (`a` 0 plain, 1 2.5D) and the pattern
  // (kind 6 becomes a random one of 0-5 through the game's random source)
  // and starts covering; true when it started, false while the effect runs.
  bool StartEffect(int32_t a, int32_t kind);
  // The story's start word: 1 lets a covered effect return (the 2.5D form's
  // return, asked through the story's fade request).
  void SetStart(int32_t value) { start_ = value; }
  // The return flag: 1 lets a covered effect return (the plain form).
  void SetReturn(int32_t value) { return_ = value; }

  // One logic frame.
  void Update();

  int32_t GetState() const { return state_; }
  bool IsIdle() const { return state_ == kIdle; }
  // The screen is fully hidden (from the end of covering to the start of the return).
  bool IsCovered() const { return state_ == kCovered; }
  // The 2.5D form's stage is ready to be uncovered (it is taken once covered).
  bool IsStageReady() const { return state_ == kCovered && form_ == 1; }
  int32_t GetForm() const { return form_; }
  int32_t GetKind() const { return kind_; }
  int32_t GetFrame() const { return frame_; }
  int32_t GetStartCount() const { return start_count_; }

  // Back to idle (tests and a new program run).
  void Reset();

 private:
  int32_t state_ = kIdle;
  int32_t form_ = 0;
  int32_t kind_ = 0;
  int32_t frame_ = 0;
  int32_t start_ = 0;
  int32_t return_ = 0;
  int32_t start_count_ = 0;
};
