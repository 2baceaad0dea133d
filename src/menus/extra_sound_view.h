#pragma once
// The sound gallery's view of the music that plays: the cue's name under the
// list while a tune plays. It has no package of its own in the sample game,
// so Load makes it ready at its next update.
#include <cstdint>

class MenuTextPanel;

class ExtraSoundView {
 public:
  // The one view: Create makes it unless it exists; Delete deletes it.
  static ExtraSoundView* Create();
  static ExtraSoundView* GetInstance();
  static void Delete();

  void Load();
  bool IsReady() const { return state_ == State::kReady; }
  void Update();
  // The cue that plays now; null: none.
  void SetPlaying(const char* cue);
  void Release();

  const char* playing() const { return playing_; }

 private:
  ExtraSoundView();
  ~ExtraSoundView();

  enum class State { kIdle, kLoading, kReady };
  State state_ = State::kIdle;
  MenuTextPanel* panel_ = nullptr;
  const char* playing_ = nullptr;
};
