#pragma once
// The chapter-6 special menu: a main panel and four small panels floating in
// the 3D scene, played page by page as the story asks (intro, loading, a
// list of eight titles, a four- and a three-entry menu, a long automatic
// page with a yes / no, the final panels). Each page reports 1 (finished, or
// its closing entry chosen) or 2 (another entry chosen).
//   AdvSpecialMenuFlashes: the fourteen packages and sixteen panel instances.
//   AdvSpecialMenuController: the page state machine (adv_special_menu_pages.cpp).
//   AdvSpecialMenu: what the story's waiter owns and steps.
#include <cstdint>

class FlashSlots;

// What the menu asks of the game: the story's wait flag, sounds, the
// random panel animations and the text language. The base waits, plays
// nothing, counts 0, 1, 2 ... for its random numbers and is English.
class AdvSpecialMenuHost {
 public:
  virtual ~AdvSpecialMenuHost() = default;
  virtual bool IsScriptWaiting() const { return true; }
  virtual void PlaySe(const char* /*cue*/) {}
  // 0 to `max` inclusive.
  virtual int32_t RandomSignedInt(int32_t max) { return next_++ % (max + 1); }
  virtual int32_t GetTextLanguage() const { return 2; }
  // A fault that would hold the story for ever: the story ends with this line.
  virtual void FailStory(const char* text);
  // What the player sees change: logged, and told to scripted input.
  virtual void Report(const char* event);

 private:
  int32_t next_ = 0;
};

struct AdvSpecialMenuInput {
  bool up = false;      // IsUpTrigger(1)
  bool down = false;    // IsDownTrigger(1)
  bool left = false;    // IsLeftTrigger(1)
  bool right = false;   // IsRightTrigger(1)
  bool decide = false;  // IsDecideTrigger(1)
};

class AdvSpecialMenuFlashes {
 public:
  static constexpr int32_t kPackages = 14;
  static constexpr int32_t kInstances = 16;
  static constexpr int32_t kLoadGroup = 10;
  static constexpr int32_t kSpriteLabels = 300;

  AdvSpecialMenuFlashes(FlashSlots& flash, AdvSpecialMenuHost& host) : flash_(flash), host_(host) {}
  ~AdvSpecialMenuFlashes() { ReleaseAll(); }
  AdvSpecialMenuFlashes(const AdvSpecialMenuFlashes&) = delete;
  AdvSpecialMenuFlashes& operator=(const AdvSpecialMenuFlashes&) = delete;

  // Releases everything and loads it all again.
  void Reload();
  void Update();
  void ReleaseAll();
  bool IsReady() const { return state_ == 4; }
  // A package or instance can never load: the menu will never be ready.
  bool IsFailed() const { return state_ == 6; }
  // The slot of fetch kind 0-9 (the main packages) or 10-25 (panel instances, 10 + 4p + j).
  int32_t GetSlot(int32_t kind) const;

 private:
  bool _Check(int32_t slot, const char* what);

  FlashSlots& flash_;
  AdvSpecialMenuHost& host_;
  int32_t state_ = 0;  // 0 idle, 1 requested, 2 packages, 3 instances, 4 ready, 6 failed
  int32_t packages_[kPackages] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t package_states_[kPackages] = {};
  int32_t instances_[kInstances] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t instance_states_[kInstances] = {};
};

class AdvSpecialMenuController {
 public:
  static constexpr int32_t kLastPage = 13;
  static constexpr int32_t kTransforms = 5;
  static constexpr int32_t kAutoFrames = 1200;
  enum Main : int32_t { kBg, kIntro, kTitles, kScroll, kMenu4, kMenu3, kAuto, kFinal, kLoading, kEffect, kMainCount };
  enum Panel : int32_t { kPanelBg, kPanelAnim, kPanelLoading, kPanelEffect };

  AdvSpecialMenuController(FlashSlots& flash, AdvSpecialMenuHost& host, const AdvSpecialMenuFlashes& flashes);

  // False (and the story fails) for a page outside 0-13.
  bool IsPage(int32_t page) const;
  bool Start(int32_t page);
  bool Resume(int32_t page);
  void Update(const AdvSpecialMenuInput& input);
  // False (nothing changes) for a transform outside 0-4.
  bool SetLayer(int32_t transform, int32_t layer);
  void ApplyTransforms();

  int32_t result() const { return result_; }
  int32_t state() const { return state_; }
  int32_t step() const { return step_; }
  int32_t cursor() const { return cursor_; }
  int32_t scroll() const { return scroll_; }
  int32_t panel_order(int32_t p) const { return panel_order_[p]; }

 private:
  void _SetUp();
  void _Page(const AdvSpecialMenuInput& input);
  void _Play(int32_t slot, const char* label);
  void _PlayPanels(int32_t which, const char* label);
  void _RandomPanels();
  void _PanelsOut();
  bool _Ended(int32_t main) const;
  bool _LoadingSequence(int32_t seconds);
  void _TitleInput(const AdvSpecialMenuInput& input, bool decide_allowed);
  void _MenuInput(const AdvSpecialMenuInput& input, int32_t menu, int32_t last);
  void _YesNoInput(const AdvSpecialMenuInput& input);
  void _ShowTitles();
  void _Close(int32_t list, int32_t extra);
  // "chapter-6 menu: <what> <n>", and once a page "page N takes input".
  void _Report(const char* what, int32_t n);

  FlashSlots& flash_;
  AdvSpecialMenuHost& host_;
  const AdvSpecialMenuFlashes& flashes_;
  int32_t state_ = 0;
  int32_t page_ = 0;
  int32_t result_ = 0;
  int32_t cursor_ = 0;
  int32_t scroll_ = 0;
  int32_t step_ = 0;
  int32_t timer_ = 0;
  int32_t sequence_ = 0;  // 0 not begun, 1 running
  int32_t auto_counter_ = 0;
  int32_t opened_ = 0;
  int32_t resume_ = 0;
  bool input_reported_ = false;
  int32_t panel_order_[4] = {0, 1, 2, 3};
  int32_t main_[kMainCount] = {};
  int32_t panels_[4][4] = {};
  float transforms_[kTransforms][3][4] = {};
  int32_t priority_bases_[kTransforms] = {100000, 100000, 100000, 100000, 100000};
  int32_t layers_[kTransforms] = {};
};

class AdvSpecialMenu {
 public:
  AdvSpecialMenu(FlashSlots& flash, AdvSpecialMenuHost& host)
      : flashes_(flash, host), controller_(flash, host, flashes_) {}

  void Reload() { flashes_.Reload(); }
  bool IsReady() const { return flashes_.IsReady(); }
  bool IsFailed() const { return flashes_.IsFailed(); }
  bool SetLayer(int32_t transform, int32_t layer) { return controller_.SetLayer(transform, layer); }
  // False for a page outside 0-13: a broken script (the story fails).
  bool Start(int32_t page) { return _Request(page, 0); }
  bool Resume(int32_t page) { return _Request(page, 1); }
  void Update(const AdvSpecialMenuInput& input);
  // 0 running, 1 finished, 2 another entry.
  int32_t GetResult() const { return controller_.result(); }
  const AdvSpecialMenuController& controller() const { return controller_; }

 private:
  bool _Request(int32_t page, int32_t resume);

  AdvSpecialMenuFlashes flashes_;
  AdvSpecialMenuController controller_;
  int32_t state_ = 0;  // 0 idle, 1 start requested, 2 running
  int32_t page_ = 0;
  int32_t resume_ = 0;
};
