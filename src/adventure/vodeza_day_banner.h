#pragma once
// VodezaDayBanner: the date mode's day number with its day or night look,
// shown and hidden, and the two turns of the calendar: the evening (the day
// turns to night) and the next day (the number rolls on, morning again).
// Both packages load at construction and stay until Release.
#include <cstdint>

class FlashSlots;
class VodezaHost;

class VodezaDayBanner {
 public:
  enum Kind : int32_t { kHide = 0, kShow = 1, kEvening = 2, kNextDay = 3 };
  // The digit parts hold two digits: numbers beyond are shown as 99.
  static constexpr int32_t kMaxShownDay = 99;
  static constexpr int32_t kLoadGroup = 5;

  VodezaDayBanner(FlashSlots& flash, VodezaHost& host) : flash_(flash), host_(host) {}
  ~VodezaDayBanner() { Release(); }
  VodezaDayBanner(const VodezaDayBanner&) = delete;
  VodezaDayBanner& operator=(const VodezaDayBanner&) = delete;

  void Start(int32_t kind, int32_t night, int32_t day, int32_t new_day);
  void Update();
  void Release();
  // What the story waits for after an evening or a next day.
  bool IsIdle() const { return state_ == 0 || state_ == 4; }

  int32_t state() const { return state_; }
  int32_t day() const { return day_; }
  int32_t night() const { return night_; }

 private:
  enum Slot : int32_t { kBanner = 0, kChange = 1 };
  void _Load(int32_t i);
  void _Step();
  void _UpdateParts();
  void _WriteNumber(int32_t n, const char* units, const char* units_shadow, const char* tens, const char* tens_shadow);
  void _PlayBanner(const char* label);
  void _PlayChange(const char* japanese, const char* other);

  FlashSlots& flash_;
  VodezaHost& host_;
  int32_t slots_[2] = {-1, -1};
  int32_t load_states_[2] = {1, 1};
  int32_t state_ = 1;
  int32_t kind_ = 0;
  int32_t day_ = 0;
  int32_t new_day_ = 0;
  int32_t night_ = 0;
  int32_t day_digits_ = 0;
  int32_t new_day_digits_ = 0;
};
