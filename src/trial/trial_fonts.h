#pragma once
// TrialFonts: the up to three extra fonts a debate's statements are drawn
// with, one of them the chapter's own. The story sets the state to 1 when a
// debate starts; the step loads the packages under "trial_font/", binds the
// fonts and settles (4, ready: the gate of every debate start); the
// controller sets 5 when the debate ends and the fonts go eight frames
// later. A package that fails leaves its slot on the default font (logged)
// and the debate starts all the same.
#include <cstdint>

// What the fonts ask of the engine. The base has no packages: every request
// fails at once, so the machine reaches ready with the default font.
class TrialFontHost {
 public:
  enum class Package { kLoading, kLoaded, kFailed };
  virtual ~TrialFontHost() = default;
  virtual void Request(const char* /*package*/) {}
  virtual Package GetState(const char* /*package*/) { return Package::kFailed; }
  virtual bool IsRequested(const char* /*package*/) { return false; }
  virtual void Release(const char* /*package*/) {}
  // Extra font `slot` (1-3) from the package's text table and image entries; false when they do not make a font.
  virtual bool SetFontTexture(int32_t /*slot*/, const char* /*package*/, const char* /*table_entry*/,
                              const char* /*image_entry*/) {
    return false;
  }
  // Posted to the window thread.
  virtual void BindExtraFonts() {}
  virtual void ReleaseExtraFonts() {}
};

class TrialFonts {
 public:
  enum State : int32_t { kIdle = 0, kLoad = 1, kLoading = 2, kSettling = 3, kReady = 4, kRelease = 5 };
  static constexpr int32_t kSlots = 3;
  static constexpr int32_t kNameSize = 256;

  // The words the story reads and writes (the controller's font state and
  // font list: the numbers, 0 none, that the debate text command put in the slots).
  struct Words {
    int32_t& state;
    int32_t (&numbers)[kSlots];
  };

  // One frame; `chapter` and `language_word` name the chapter's font.
  void Step(Words words, int32_t chapter, const char* language_word, TrialFontHost& host);
  // The controller's release: the fonts and every package still requested go at once.
  void ReleaseAll(Words words, TrialFontHost& host);

  const char* GetPackageName(int32_t slot) const { return slot >= 0 && slot < kSlots ? packages_[slot] : ""; }
  int32_t GetCounter() const { return counter_; }

 private:
  void _ReleasePackages(Words words, TrialFontHost& host);
  int32_t counter_ = 0;
  char packages_[kSlots][kNameSize] = {};
};
