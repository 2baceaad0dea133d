#pragma once
// Three of the argument battle's screen objects over flash sets:
// TheoryArmingBg, the stage corridor (its fever corridor, the end of the
// corridor before the last section); TheoryArmingCutin, the cut-ins and the
// endings (the argument break with its crack and shatter); and
// TheoryArmingRhythmFrame, the beat frame whose notes light on a good hit.
#include <cstdint>

#include "trial_minigames/theory_arming_flash_set.h"

class TheoryArmingHost;
struct TheoryArmingStatus;

class TheoryArmingBg {
 public:
  enum Slot : int32_t { kCorridor = 0, kFever = 1, kShadow = 2 };
  TheoryArmingBg(TheoryArmingHost& host, TheoryArmingFlash& flash);
  virtual ~TheoryArmingBg() = default;
  void Load();
  bool IsReady() const { return set_.IsReady(); }
  void Show() { set_.Show(); }
  void Update(const TheoryArmingStatus& status);
  // A section was won.
  void Advance(const TheoryArmingStatus& status);
  void Beat();
  bool IsEndShown() const { return end_shown_ != 0; }
  bool IsFeverShown() const { return fever_shown_ != 0; }

 private:
  void _SetTextures(const TheoryArmingStatus& status);

  TheoryArmingHost& host_;
  TheoryArmingFlashSet set_;
  int32_t end_shown_ = 0;
  int32_t fever_shown_ = 0;
};

class TheoryArmingCutin {
 public:
  enum Kind : int32_t { kFinishing = 0, kFinal = 1, kBreak = 2, kTimeUp = 3, kGameOver = 4 };
  TheoryArmingCutin(TheoryArmingHost& host, TheoryArmingFlash& flash);
  virtual ~TheoryArmingCutin();
  // The six files by stage index 0-5.
  void Load(int32_t stage_index);
  bool IsReady() const { return state_ == 2; }
  void Play(int32_t kind);
  bool IsFinished() const { return state_ < 3; }
  void Update();
  int32_t GetState() const { return state_; }

 private:
  TheoryArmingHost& host_;
  TheoryArmingFlash& flash_;
  TheoryArmingFlashSet::File files_[6] = {};
  TheoryArmingFlashSet* set_ = nullptr;
  int32_t state_ = 0;
  int32_t slot_ = 0;
  const char* label_ = "fl_in";
  int32_t stage_index_ = 0;
};

class TheoryArmingRhythmFrame {
 public:
  TheoryArmingRhythmFrame(TheoryArmingHost& host, TheoryArmingFlash& flash);
  virtual ~TheoryArmingRhythmFrame() = default;
  void Load();
  bool IsReady() const { return set_.IsReady(); }
  void Show() { set_.Show(); }
  void Update(TheoryArmingStatus& status);
  void Beat() { set_.Play(0, "fl_rythm"); }
  void FrameIn() { set_.Play(0, "fl_in"); }
  void FrameOut() { set_.Play(0, "fl_out"); }
  // The colour set and frame: fever 1/1, a voice above 2000 7/2, else 4/3.
  static void Colours(const TheoryArmingStatus& status, int32_t* set, int32_t* frame);

 private:
  TheoryArmingHost& host_;
  TheoryArmingFlashSet set_;
};
