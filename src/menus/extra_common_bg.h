#pragma once
// The background every extras screen shares: one of the gallery backgrounds
// ("flash/gallery/program/g_bg_image/g_bg_%02d.ktc"), chosen at random when
// it loads, kept while the player moves between the extras menu and its
// screens. The casino and the prize machine stop it ("fl_stop") while they
// run and let it go on ("fl_wait") when they end.
//
// A background that cannot be loaded counts as ready: the extras then run
// without it.
#include <cstdint>

class ExtraCommonBg {
 public:
  static constexpr const char* kPathFormat = "flash/gallery/program/g_bg_image/g_bg_%02d.ktc";
  static constexpr int32_t kBackgroundCount = 3;
  static constexpr int32_t kFlashGroup = 10;
  static constexpr int32_t kSlotCount = 3;

  // The shared object: Create makes it unless it exists; Delete releases its
  // content and deletes it.
  static ExtraCommonBg* Create();
  static ExtraCommonBg* GetInstance();
  static void Delete();

  // Past its loading state (loaded, or failed to load).
  bool IsReady() const { return state_ == State::kReady; }
  bool IsLoading() const { return state_ == State::kLoading; }
  // Starts loading a randomly chosen background (nothing while one is held).
  void Load();
  // The same with a chosen background (tests).
  void LoadIndex(int32_t index);
  // Shows it: "fl_wait" on its slots.
  void Show();
  // Per logic frame.
  void Update();
  // Plays a label ("fl_stop", "fl_wait") on each of its slots.
  void PlayLabel(const char* label);
  // Releases its flash; it can load again.
  void ReleaseContent();

  bool failed() const { return failed_; }
  bool shown() const { return shown_; }
  int32_t index() const { return index_; }
  const char* path() const { return path_; }
  // The label last played (empty: none).
  const char* label() const { return label_; }

 private:
  ExtraCommonBg() = default;
  ~ExtraCommonBg() { ReleaseContent(); }

  enum class State { kIdle, kLoading, kReady };
  State state_ = State::kIdle;
  int32_t slots_[kSlotCount] = {-1, -1, -1};
  int32_t index_ = -1;
  bool failed_ = false;
  bool shown_ = false;
  char path_[64] = {};
  const char* label_ = "";
};
