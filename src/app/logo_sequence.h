#pragma once
// The logo mode's state machine (mode 0): the boot movie (skippable from its
// 30th frame), then, once the start-up package, the logo task, the boot and
// the movie system are all done, the logo picture faded in from black, shown
// until a key or 120 frames, faded out, then the two caution screens (flash
// movies: "fl_in", "fl_wait" until a key or 120 frames, "fl_out"); a caution
// screen is left only once the next one has loaded. In Chinese (either
// script) the download caution is skipped. The mode ends after the window
// thread has run the kill of the logo task.
//
// Everything the machine does goes through LogoServices, so that the tests
// drive it frame by frame; logo_mode.cpp gives it the game's services.
#include <cstdint>

class LogoServices {
 public:
  virtual ~LogoServices() = default;
  // The movie (media/game_movie.h).
  virtual void UpdateMovie() = 0;
  virtual bool IsMoviePrepared() = 0;
  virtual void StartMovie() = 0;
  virtual void StopMovie() = 0;
  virtual bool IsMovieFinished() = 0;
  virtual void ReleaseMovie() = 0;
  virtual bool IsMovieIdle() = 0;
  // Any pad button, key or mouse button pressed this frame.
  virtual bool IsAnyKeyTrigger() = 0;
  // The start-up package has loaded (or can never load).
  virtual bool IsStartupPackageDone() = 0;
  // The logo task is there: the window thread has made it and, once its kill
  // is posted, has not yet run the kill.
  virtual bool HasLogoTask() = 0;
  virtual int32_t BootState() = 0;
  virtual bool IsMovieSystemIdle() { return IsMovieIdle(); }
  virtual void WaitPartitionBinds() = 0;
  // Loads the caution screen (0 the download caution, 1 the second one) from
  // the start-up package: its flash slot, or -1 when it cannot be had.
  virtual int32_t LoadCaution(int32_t which) = 0;
  // Posts the logo texture (the start-up package's logo picture) and the alpha to the task.
  virtual void PostLogoTexture() = 0;
  virtual void PostLogoAlpha(float alpha) = 0;
  // Flash slots: loaded or failed (a slot of -1 counts as ready; it shows nothing).
  virtual bool IsScreenReady(int32_t slot) = 0;
  virtual bool IsPlayEnd(int32_t slot) = 0;
  virtual void SetLayer(int32_t slot, int32_t layer) = 0;
  virtual void SetPriority(int32_t slot, int32_t priority) = 0;
  virtual void GotoLabel(int32_t slot, uint32_t label_hash) = 0;
  virtual void ReleaseScreen(int32_t slot) = 0;
  // The text language is Simplified or Traditional Chinese.
  virtual bool IsChineseText() = 0;
  // Posts the kill of the logo task.
  virtual void PostKillLogoTask() = 0;
  virtual void ReleaseStartupPackage() = 0;
  virtual void ResetFrameDrawList() = 0;
  // Each step's line, for scripted input that waits on the sequence's state.
  virtual void Report(const char* /*event*/) {}
};

// The frame labels of the caution screens, hashed once.
struct LogoLabels {
  uint32_t in, wait, out;
  static const LogoLabels& Get();
};

class LogoSequence {
 public:
  // The states, numbered as the game's own logo mode numbers them.
  enum State : int32_t {
    kMoviePreparing = 0,
    kMoviePlaying = 1,
    kMovieEnding = 2,
    kWaitingForStartUp = 3,
    kLogoFadingIn = 7,
    kLogoShown = 8,
    kLogoFadingOut = 9,
    kFirstCaution = 10,
    kDownloadComingIn = 11,
    kDownloadShown = 12,
    kDownloadGoingOut = 13,
    kSecondCaution = 14,
    kSecondComingIn = 15,
    kSecondShown = 16,
    kSecondGoingOut = 17,
    kEnding = 18,
    kDone = 19,
  };
  static constexpr int32_t kMovieSkipFrom = 30;  // the movie's frames before a key may skip it
  static constexpr int32_t kFadeFrames = 60;
  static constexpr int32_t kShowFrames = 120;  // a screen leaves on the frame after these without a key
  static constexpr int32_t kScreenLayer = -2;
  static constexpr int32_t kScreenPriority = 100;

  explicit LogoSequence(LogoServices& services) : services_(services) {}

  // One logic frame; true once the mode is over (the task is gone and
  // everything released; the caller sets the next mode).
  bool Step();
  // Releases what is still held (the program is quitting mid-way).
  void Abandon();

  State state() const { return state_; }
  static const char* StateName(State state);
  int32_t count() const { return count_; }
  int32_t download_slot() const { return slot_a_; }
  int32_t second_slot() const { return slot_b_; }

 private:
  // One state's work; true when the next state runs in the same frame.
  bool _Run();
  // Enters a state (with --verbose, one line: "logo: 8 (logo shown) -> 9 (logo fading out)").
  void _Go(State state);
  void _ShowScreen(int32_t slot);
  void _ReleaseScreens();

  LogoServices& services_;
  State state_ = kMoviePreparing;
  int32_t count_ = 0;
  int32_t slot_a_ = -1;
  int32_t slot_b_ = -1;
  bool task_killed_ = false;
  bool package_released_ = false;
};
