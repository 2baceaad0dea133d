#pragma once
// AdvFlashScreen: one flash package of the adventure screens (the message
// window, the name plate) in a slot of GameFlashManager: asked for the first
// time it is needed, labels played once it has loaded. Without the flash
// manager (tests, tools) or when the package cannot be had, the screen keeps
// its state only and every label counts as played at once, so the story
// never waits on a picture that will not come.
#include <cstdint>

class Kt2Texture;

class AdvFlashScreen {
 public:
  static constexpr int32_t kLabelCapacity = 32;

  // `priority`: the package's place among the screens drawn on the same
  // layer (higher on top); the composition's order of equal priorities is
  // not fixed, so screens that overlap take different ones.
  explicit AdvFlashScreen(const char* package, int32_t priority = 0) : package_(package), priority_(priority) {}
  ~AdvFlashScreen() { Release(); }
  AdvFlashScreen(const AdvFlashScreen&) = delete;
  AdvFlashScreen& operator=(const AdvFlashScreen&) = delete;

  // Asks for the package unless it was asked for already.
  void Load();
  // Once a frame: a loaded package gets its text dictionary (capacity 0:
  // none) and the label asked for while it loaded.
  void Update(int32_t dictionary_capacity);
  void Release();

  // Plays the label (remembered until the package has loaded).
  void PlayLabel(const char* label);
  // True once the last label has played to its stop (at once without a picture).
  bool IsLabelDone() const;
  const char* GetLabel() const { return label_; }
  // A label asked for before the load, which the load's end will play.
  bool IsLabelPending() const { return label_pending_; }
  // Forgets such a label: the screen comes up as it loads, playing nothing.
  void DropPendingLabel() { label_pending_ = false; }
  // The package was asked for and can never be had (no slot, or its load failed).
  bool IsMissing() const { return missing_; }
  // Calls on the loaded package (nothing before the load or without a picture).
  void SetTexture(int32_t index, Kt2Texture* texture);
  // Texture `index` shows nothing.
  void ClearTexture(int32_t index);
  Kt2Texture* GetTexture(int32_t index) const;
  void RebindTextures();
  void SetVisible(int32_t visible);
  void SetActive(int32_t active);
  void SetPosition(float x, float y);
  void SetPlaySpeed(float speed);
  void SetChildVisible(const char* name, int32_t visible);
  // The slot, -1 while none is loaded.
  int32_t GetSlot() const { return loaded_ ? slot_ : -1; }
  bool IsLoaded() const { return loaded_; }
  // Puts a text into the loaded package's dictionary (the text must stay
  // valid until the next window frame has run; nothing before the load).
  void SetDictionaryText(uint32_t key, const char16_t* text);

 private:
  const char* package_;
  int32_t priority_ = 0;
  int32_t slot_ = -1;
  bool asked_ = false;
  bool loaded_ = false;
  bool label_pending_ = false;
  bool missing_ = false;
  char label_[kLabelCapacity] = {};
};
