#pragma once
// TrialFlashPanel: one flash package of the trial's selection screens (person
// selection's seven panels, spot selection's screens), held in a slot of the
// flash players. Load names it ("flash/trial/<name>[_<LANGUAGE>].ktc"),
// Update loads it in group 6 and gives it its priority, and the panel is then
// ready for labels. A panel whose package cannot be had is ready with no slot
// (logged): its labels count as played at once, so no screen waits on it.
//
// The panel specials of the selection screens: the question text and its
// guide line, the seat plate's pictures, the title's pictures, and the 3D
// focus marker over a character that keeps turning.
//
// TrialFlashPlayers is what the panels call of the flash manager; the base has
// no packages (every load is refused). GameTrialFlashPlayers is the game's.
// Logic thread only; the flash manager posts to the window thread.
#include <cstdint>

class GameFlashManager;

class TrialFlashPlayers {
 public:
  virtual ~TrialFlashPlayers() = default;
  // The slot asked for (any free one), -1 when refused.
  virtual int32_t Load(const char* /*path*/, int32_t /*group*/) { return -1; }
  virtual bool IsLoaded(int32_t /*slot*/) { return false; }
  virtual bool IsFailed(int32_t /*slot*/) { return true; }
  virtual void Release(int32_t /*slot*/) {}
  virtual void SetPriority(int32_t /*slot*/, int32_t /*priority*/) {}
  virtual void GotoLabel(int32_t /*slot*/, uint32_t /*label_hash*/, int32_t /*play*/) {}
  virtual bool IsPlayEnd(int32_t /*slot*/) { return true; }
  virtual void CreateTextDictionary(int32_t /*slot*/, int32_t /*capacity*/) {}
  // The text must stay valid until the next window frame has run.
  virtual void SetDictionaryText(int32_t /*slot*/, uint32_t /*key_hash*/, const char16_t* /*text*/) {}
  // Entries of the player's texture list, -1 without one.
  virtual int32_t GetTextureCount(int32_t /*slot*/) { return -1; }
  // Texture `index` of the player shows entry `item` of its texture list.
  virtual void SetTextureItem(int32_t /*slot*/, int32_t /*index*/, int32_t /*item*/) {}
  virtual void SetChildVisible(int32_t /*slot*/, const char* /*name*/, int32_t /*visible*/) {}
  virtual void SetDraw3D(int32_t /*slot*/, int32_t /*on*/) {}
  virtual void SetLayer(int32_t /*slot*/, int32_t /*layer*/) {}
  virtual void Set3DPosition(int32_t /*slot*/, const float* /*xyzw*/) {}
  virtual void Set3DAngles(int32_t /*slot*/, const float* /*xyzw_degrees*/) {}
  virtual void Set3DScale(int32_t /*slot*/, const float* /*xyzw*/) {}
};

class GameTrialFlashPlayers final : public TrialFlashPlayers {
 public:
  explicit GameTrialFlashPlayers(GameFlashManager& flash) : flash_(flash) {}
  int32_t Load(const char* path, int32_t group) override;
  bool IsLoaded(int32_t slot) override;
  bool IsFailed(int32_t slot) override;
  void Release(int32_t slot) override;
  void SetPriority(int32_t slot, int32_t priority) override;
  void GotoLabel(int32_t slot, uint32_t label_hash, int32_t play) override;
  bool IsPlayEnd(int32_t slot) override;
  void CreateTextDictionary(int32_t slot, int32_t capacity) override;
  void SetDictionaryText(int32_t slot, uint32_t key_hash, const char16_t* text) override;
  int32_t GetTextureCount(int32_t slot) override;
  void SetTextureItem(int32_t slot, int32_t index, int32_t item) override;
  void SetChildVisible(int32_t slot, const char* name, int32_t visible) override;
  void SetDraw3D(int32_t slot, int32_t on) override;
  void SetLayer(int32_t slot, int32_t layer) override;
  void Set3DPosition(int32_t slot, const float* xyzw) override;
  void Set3DAngles(int32_t slot, const float* xyzw_degrees) override;
  void Set3DScale(int32_t slot, const float* xyzw) override;

 private:
  GameFlashManager& flash_;
};

class TrialFlashPanel {
 public:
  enum State : int32_t { kIdle = 0, kLoading = 1, kReady = 2 };
  static constexpr int32_t kPathSize = 64;
  static constexpr int32_t kLoadGroup = 6;
  static constexpr float kFocusStartAngle = 17.0f;
  static constexpr float kFocusPitch = 62.0f;
  static constexpr float kFocusScale = 0.2f;
  static constexpr float kFocusHeightFactor = 1.3f;

  explicit TrialFlashPanel(TrialFlashPlayers& flash) : flash_(&flash) {}
  ~TrialFlashPanel() { Release(); }
  TrialFlashPanel(const TrialFlashPanel&) = delete;
  TrialFlashPanel& operator=(const TrialFlashPanel&) = delete;

  // Only while idle: "flash/trial/<name>_<language>.ktc", or without a
  // language word (null) "flash/trial/<name>.ktc".
  void Load(const char* name, int32_t priority, const char* language);
  // Once a frame: the load; a ready focus marker turns by a degree.
  void Update();
  bool IsReady() const { return state_ == kReady; }
  // Labels and the priority, once ready.
  void GotoLabel(uint32_t label_hash, int32_t play);
  void SetPriority(int32_t priority);
  // True when the played label has stopped (at once without a package).
  bool IsPlayEnd() const;
  // Gives the slot back, whatever its state.
  void Release();
  // A child's visibility, once ready.
  void SetChildVisible(const char* name, int32_t visible);

  // ---- The question panel: the text (kept, it must outlive the panel) and
  // the guide line, Adventure line 2 while closed and 3 while open.
  void SetQuestion(const char16_t* question, const char16_t* guide_closed);
  void SetGuide(int32_t open, const char16_t* guide_line);
  int32_t IsGuideOpen() const { return guide_open_; }
  // ---- The seat plate: texture 0 shows entry `seat` of the list and
  // texture 23 entry character + 23; entries outside the list are skipped.
  void SetSeat(int32_t seat, int32_t character);
  int32_t GetSeat() const { return seat_; }
  // ---- The title: unless mode 2, texture 15 shows entry 17 (15 in mode 0);
  // for a chapter save number n of 1-6, texture 10 shows entry 15 - n.
  void SetTitleArt(int32_t mode, int32_t chapter_save_number);
  // ---- The focus marker: drawn in 3D, layer 0, at a fifth of its size.
  void Set3D();
  // Over the character: (x, 1.3 x height, z), the character's scale x 0.2.
  void PlaceAt(const float position[3], float height, float scale);
  float GetFocusAngle() const { return angle_; }

  int32_t GetState() const { return state_; }
  int32_t GetSlot() const { return slot_; }
  const char* GetPath() const { return path_; }

 private:
  bool _Has() const { return state_ == kReady && slot_ >= 0; }
  void _SetItem(int32_t index, int32_t item);

  TrialFlashPlayers* flash_;
  int32_t state_ = kIdle;
  int32_t step_ = 0;
  int32_t priority_ = 0;
  char path_[kPathSize] = {};
  int32_t slot_ = -1;
  // Specials.
  float angle_ = kFocusStartAngle;
  bool turning_ = false;
  int32_t guide_open_ = 0;
  const char16_t* question_ = nullptr;
  int32_t seat_ = 0;
};
