#pragma once
// ClimaxComicGame: the closing-argument comic. The case retold as comic
// pages with empty slots, which the player fills with pieces from a shelf
// before the time runs out; a wrong piece costs voice. Solved, the comic
// replays panel by panel with story scenes between the panels. One state
// machine (states 0-27) over a judging sub-state, stepped once per logic
// frame with the frame's input; the screen's parts (slots, cursor, hit
// test, shelf, pages, displays) are in climax_comic_screen.cpp and
// climax_comic_hands.cpp. What it works on is handed in (climax_comic_links.h).
#include <cstdint>

#include "formats/climax_data.h"
#include "trial/climax_comic_links.h"

class ClimaxComicGame {
 public:
  static constexpr int32_t kSlots = 27;
  static constexpr int32_t kResultSolved = 0;
  static constexpr int32_t kResultTimeUp = 1;
  static constexpr int32_t kResultVoiceGone = 2;
  // The data or a package could not be had: the story was given its error line.
  static constexpr int32_t kResultFailed = 3;
  static constexpr int32_t kTextEntries = 200;  // the longest list the story hands over
  static constexpr int32_t kTextCapacity = 128;

  ClimaxComicGame(ClimaxComicFlash& flash, ClimaxComicHost& host) : flash_(flash), host_(host) {}
  ~ClimaxComicGame();
  ClimaxComicGame(const ClimaxComicGame&) = delete;
  ClimaxComicGame& operator=(const ClimaxComicGame&) = delete;

  // The text lists (null-terminated, at most 200 entries): piece names up to
  // the entry labelled "2000", one slot text each from there on.
  void SetTexts(const char* const* labels, const char16_t* const* texts);
  void Start() { state_ = 1; }
  // While held, the time limit stays where it stands (a picture of the comic
  // in the middle of a solve shows the same clock each run); every game reads
  // it each playing frame.
  static void HoldTime(bool hold);
  static bool IsTimeHeld();
  // One frame; false once the game has reported its end (state 0).
  bool Update(const ClimaxComicInput& input);

  int32_t GetState() const { return state_; }
  int32_t GetResult() const { return result_; }
  int32_t GetJudging() const { return judging_; }
  int32_t GetRemaining() const { return remaining_; }
  int32_t GetHeartCount() const { return heart_count_; }
  int32_t GetHeartLook() const { return heart_look_; }
  int32_t GetHeartFill(int32_t k) const { return k >= 0 && k < 10 ? heart_fill_[k] : 0; }
  const float* GetCursor() const { return cursor_; }
  int32_t GetPage() const { return page_; }
  int32_t GetShelfIndex() const { return shelf_; }
  int32_t GetPieceAt(int32_t position) const { return order_[position]; }
  int32_t IsPlaced(int32_t piece) const { return placed_[piece]; }
  int32_t IsFilled(int32_t slot) const { return filled_[slot]; }
  int32_t GetPlacedCount() const { return placed_count_; }
  int32_t GetFocusedSlot() const { return focused_; }
  int32_t GetLockState(int32_t piece) const { return lock_state_[piece]; }
  int32_t GetSlotLoadState(int32_t slot) const { return load_[slot]; }
  int32_t GetPageSlotPage(int32_t k) const { return slot_page_[k]; }
  int32_t GetPageSlotPriority(int32_t k) const { return page_priority_[k]; }
  int32_t GetSlotTextStart() const { return text_2000_; }
  const ClimaxData& GetData() const { return data_; }
  const float* GetBulletPosition() const { return bullet_pos_; }
  const char16_t* GetHintText() const { return hint_text_; }

 private:
  // ---- climax_comic_game.cpp: the states
  void _StartCutin();
  void _ChooseHearts();
  void _Setup();
  void _Play(const ClimaxComicInput& input);
  void _Judge();
  void _End();
  void _Replay();
  void _Fail(const char* reason);
  // "climax comic: " and the event to the host (scripted input waits on it).
  void _Report(const char* format, int32_t a, int32_t b = 0);
  void _ReleaseAll();
  bool _DataReady();

  // ---- climax_comic_screen.cpp: the slots and the displays
  void _Request(int32_t first, int32_t last);
  bool _LoadFlash();  // true once every slot is none or ready
  bool _SlotPackage(int32_t slot, char* out, int32_t capacity) const;
  void _SetUpSlot(int32_t slot);
  void _Opening();
  void _Hearts();
  void _Timer();
  void _PageDisplay();
  void _CurrentPiece();
  void _ShelfDisplay();
  void _Texts();
  int32_t _LocksLeft(int32_t piece) const;
  const char16_t* _PieceName(int32_t piece) const;
  const char16_t* _SlotText(int32_t slot) const;

  // ---- climax_comic_hands.cpp: the player's hands
  void _TurnPages(const ClimaxComicInput& input);
  void _MoveCursor(const ClimaxComicInput& input);
  void _HitTest(const ClimaxComicInput& input);
  void _TryPlace(const ClimaxComicInput& input);
  bool _FlyBullet();  // true once it has landed
  void _MoveShelf(const ClimaxComicInput& input);

  ClimaxComicFlash& flash_;
  ClimaxComicHost& host_;

  int32_t load_[kSlots] = {};
  int32_t data_loaded_ = 0;  // 0 not asked, 1 asked, 2 read
  int32_t pieces_loaded_ = 0;
  int32_t cutin_loaded_ = 0;
  int32_t state_ = 0;
  int32_t remaining_ = 0;
  int32_t heart_look_ = 0, heart_count_ = 5;
  int32_t heart_fill_[10] = {};
  float cursor_[2] = {1024.0f, 500.0f};
  int32_t page_ = 0, previous_page_ = 0;
  int32_t slot_page_[4] = {0, 1, 2, 3};
  int32_t slot_want_[4] = {0, 1, 2, 3};
  int32_t page_priority_[4] = {1130, 1120, 1110, 1100};
  int32_t shelf_ = 0;
  int32_t order_[ClimaxData::kMaxPieces] = {};
  int32_t placed_[ClimaxData::kMaxPieces] = {};
  int32_t lock_[ClimaxData::kMaxPieces] = {};
  int32_t lock_state_[ClimaxData::kMaxPieces] = {};
  int32_t filled_[ClimaxData::kMaxSlots] = {};
  int32_t enlarged_ = 0;
  int32_t unlock_hold_ = 0;
  int32_t last_lock_number_ = -1;
  char16_t hint_text_[kTextCapacity] = {};
  int32_t bullet_counter_ = 0;
  float bullet_pos_[2] = {}, bullet_target_[2] = {};
  ClimaxData data_;
  const char* const* labels_ = nullptr;
  const char16_t* const* texts_ = nullptr;
  int32_t text_count_ = 0;
  int32_t text_2000_ = -1;
  int32_t focused_ = -1;
  int32_t bubble_placed_ = 0, bubble_page_ = -1;
  int32_t placed_count_ = 0;
  int32_t judging_ = 0;
  int32_t replay_page_ = 0, replay_panel_ = 0, replay_wait_ = 0;
  int32_t replay_loaded_ = 0, replay_wanted_ = 0;
  int32_t replay_counter_ = 0;
  int32_t script_wait_ = 0;
  int32_t result_ = kResultSolved;
};
