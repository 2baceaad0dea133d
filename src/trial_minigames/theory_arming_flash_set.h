#pragma once
// The argument battle's screen objects draw with flash files: TheoryArmingFlash
// is what they ask of the flash player (by slot handle; parts and labels by
// name), TheoryArmingFlashSet the pattern they share: N files loaded with
// their layer and priority, then shown ("fl_in"), hidden ("fl_out") and
// released. The flash base loads at once and every animation has ended at
// once; the game's derives over its flash manager, tests record.
#include <cstdint>

class TheoryArmingFlash {
 public:
  virtual ~TheoryArmingFlash() = default;
  // A handle (>= 0), -1 when the file cannot be had. `path` has its %s replaced already.
  virtual int32_t Load(const char* /*path*/, int32_t /*layer*/, int32_t /*priority*/) { return next_++; }
  virtual bool IsLoaded(int32_t /*flash*/) { return true; }
  virtual void Play(int32_t /*flash*/, const char* /*label*/) {}
  virtual bool IsPlayEnd(int32_t /*flash*/) { return true; }
  virtual void SetPartFrame(int32_t /*flash*/, const char* /*part*/, int32_t /*frame*/) {}
  virtual void SetPartVisible(int32_t /*flash*/, const char* /*part*/, bool /*visible*/) {}
  virtual void SetPartOffset(int32_t /*flash*/, const char* /*part*/, float /*x*/, float /*y*/) {}
  // A part's size and its position on the screen (0 when unknown).
  virtual void GetPartSize(int32_t /*flash*/, const char* /*part*/, float* w, float* h) { *w = *h = 0.0f; }
  virtual void GetPartPosition(int32_t /*flash*/, const char* /*part*/, float* x, float* y) { *x = *y = 0.0f; }
  // The whole flash's placement and visibility.
  virtual void Place(int32_t /*flash*/, float /*x*/, float /*y*/, float /*scale_x*/, float /*scale_y*/) {}
  virtual void SetVisible(int32_t /*flash*/, bool /*visible*/) {}
  // A text shown at a part (null hides it).
  virtual void SetText(int32_t /*flash*/, const char* /*part*/, const char16_t* /*text*/) {}
  // A part shows the picture `texture` of a loaded package's "texture.srd"
  // (nothing when either is missing).
  virtual void SetPartPackageTexture(int32_t /*flash*/, const char* /*part*/, const char* /*package*/,
                                     const char* /*texture*/) {}
  virtual void Release(int32_t /*flash*/) {}
  // The file's text dictionary: its text fields show the text of their key.
  virtual void CreateTextDictionary(int32_t /*flash*/, int32_t /*capacity*/) {}
  virtual void SetDictionaryText(int32_t /*flash*/, const char* /*key*/, const char16_t* /*text*/) {}
  // An instance of a loaded library flash (-1 when none can be made: the base
  // makes none) and its placement in the 3D scene.
  virtual int32_t CreateInstance(int32_t /*library*/, int32_t /*layer*/, int32_t /*priority*/) { return -1; }
  virtual void Place3d(int32_t /*flash*/, const float (& /*position*/)[3], const float (& /*rotation*/)[3],
                       const float (& /*scale*/)[3]) {}

 private:
  int32_t next_ = 0;
};

class TheoryArmingFlashSet {
 public:
  static constexpr int32_t kMaxFlashes = 6;
  enum State : int32_t {
    kIdle = 0,
    kLoading = 1,
    kReady = 2,
    kShow = 3,
    kShowing = 4,
    kShown = 5,
    kHide = 6,
    kHiding = 7,
    kRelease = 8
  };
  struct File {
    const char* path;  // may hold one %s: the language word
    int32_t priority;
  };

  // `count` files (at most 6) on `layer`.
  TheoryArmingFlashSet(TheoryArmingFlash& flash, const File* files, int32_t count, int32_t layer);
  virtual ~TheoryArmingFlashSet() { ReleaseAll(); }
  TheoryArmingFlashSet(const TheoryArmingFlashSet&) = delete;
  TheoryArmingFlashSet& operator=(const TheoryArmingFlashSet&) = delete;

  void Load(const char* language_word);
  bool IsReady() const { return state_ == kReady; }
  void Show() {
    if (state_ == kReady) state_ = kShow;
  }
  void Hide() {
    if (state_ >= kShow && state_ <= kShown) state_ = kHide;
  }
  // The load and the show/hide steps; true while shown (the object draws then).
  bool Step();
  void ReleaseAll();
  int32_t GetState() const { return state_; }
  int32_t GetFlash(int32_t slot) const { return slot >= 0 && slot < count_ ? flashes_[slot] : -1; }
  void Play(int32_t slot, const char* label) {
    if (GetFlash(slot) >= 0) flash_.Play(flashes_[slot], label);
  }
  TheoryArmingFlash& GetPlayer() { return flash_; }

 private:
  TheoryArmingFlash& flash_;
  const File* files_;
  int32_t count_;
  int32_t layer_;
  int32_t state_ = kIdle;
  int32_t flashes_[kMaxFlashes] = {-1, -1, -1, -1, -1, -1};
  int32_t load_states_[kMaxFlashes] = {};
  char language_[8] = {};
};

// The parts the gauges set, as pure rules (tested alone).
// The 20-part tension gauge: `tension` of `tension_max` read as 0-20 units.
int32_t TheoryTensionUnits(int32_t tension, int32_t tension_max);
// The parts shown for `units` (0-20): the odd parts below it, and part units - 1 when it is odd.
void TheoryTensionParts(int32_t units, bool shown[20]);
// How far a bar of `width` moves left for `value` of `max` (0 for a full bar; an empty bar for max <= 0).
float TheoryBarOffset(float value, int32_t max, float width);
// The three digit frames of a combo (from the lowest), 11 - digit; a combo above 999 shows 999.
void TheoryComboFrames(int32_t combo, int32_t frames[3]);
