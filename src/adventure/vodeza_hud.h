#pragma once
// VodezaHud: the date's heads-up display. A music panel with the playing
// title and eight visualiser bars fanned over it (stars on it at night), a
// drink counter, a date-ticket counter of three digits and the casino
// coins: thirteen flashes, loaded from the first frame and kept until
// Release. The story shows and hides the parts (PlayPart) and the panel's
// observation look (ShowObservation).
#include <cstdint>

class BgmVisualizerSource;
class FlashSlots;
class VodezaHost;

class VodezaHud {
 public:
  enum Flash : int32_t { kBase = 0, kPanel = 1, kBar0 = 2, kDrink = 10, kTicket = 11, kCoin = 12, kFlashes = 13 };
  enum SlotState : int32_t {
    kToLoad = 0, kLoading = 1, kWaitBar0 = 2, kCopyLoading = 3, kReady = 4, kShown = 5, kStopping = 6, kClosing = 7
  };
  static constexpr int32_t kBars = 8;
  static constexpr int32_t kLoadGroup = 5;
  static constexpr int32_t kStillFrames = 30;  // the bars stay still this long after the panel comes in
  static constexpr int32_t kTitleUnits = 128;

  VodezaHud(FlashSlots& flash, VodezaHost& host, BgmVisualizerSource& music)
      : flash_(flash), host_(host), music_(music) {
    for (int32_t& slot : slots_) slot = -1;
  }
  ~VodezaHud() { Release(); }
  VodezaHud(const VodezaHud&) = delete;
  VodezaHud& operator=(const VodezaHud&) = delete;

  // Part 12 coins, 11 tickets, 10 drinks, any other the music panel and its
  // bars; labels "fl_in" and "fl_out" (the coins take any label).
  void PlayPart(int32_t part, const char* label);
  // 0 the observation look comes in, 1 it goes; others nothing.
  void ShowObservation(int32_t mode);
  bool IsLoaded() const;
  void Update();
  void Release();

  int32_t slot_state(int32_t flash) const { return flash >= 0 && flash < kFlashes ? states_[flash] : -1; }
  float bar_level(int32_t bar) const { return bar >= 0 && bar < kBars ? levels_[bar] : 0.0f; }
  int32_t show_counter() const { return show_counter_; }
  const char16_t* title_text() const { return title_; }

 private:
  void _StepSlot(int32_t i);
  void _SetUp(int32_t i);
  void _StepTitle();
  void _StepBar(int32_t i);
  void _UpdateBars();
  void _UpdateCoins();
  void _UpdateCounters();
  void _UpdateNightTextures();
  void _Play(int32_t i, const char* label);
  void _ShowStars(bool on);
  bool _AllReady() const;

  FlashSlots& flash_;
  VodezaHost& host_;
  BgmVisualizerSource& music_;
  int32_t slots_[kFlashes];
  int32_t states_[kFlashes] = {};
  int32_t active_[kFlashes] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  float levels_[kBars] = {};
  float targets_[kBars] = {};
  int32_t bar_started_[kBars] = {};
  int32_t title_number_ = -1;
  int32_t show_counter_ = 0;
  int32_t night_cache_ = -1;
  int32_t observation_ = 0;
  int32_t observation_cache_ = 0;
  int32_t drinks_shown_ = 0;
  int32_t tickets_shown_ = 0;
  int32_t tickets_ = 0;
  char16_t title_[kTitleUnits] = {};
};
