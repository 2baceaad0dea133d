#pragma once
// VoteScreen: the class trial's vote. The selection page: a cursor over the
// 4 x 4 grid of the sixteen students against a countdown, confirmed with
// decide; the tally page: sixteen bars of up to sixteen ticks and the student
// with the most votes. The tally is the chapter's row of the vote table, the
// player's vote added to it (not in the last chapter). The trial controller
// makes the screen, requests its fourteen flash packages, opens page 0 and
// then page 1, steps it once a frame and reads whether a page is done and
// whether the time ran out. Logic thread; the players are the FlashSlots the
// owner hands in.
#include <cstdint>

#include "trial_hud/vote_screen_host.h"

class FlashSlots;

namespace vote {
inline constexpr int32_t kCells = 16;
inline constexpr int32_t kFrameRate = 60;
inline constexpr int32_t kPackages = 14;
// The character number of each grid cell, row by row (cell = 4 x row + column).
inline constexpr int32_t kCellCharacters[kCells] = {15, 3, 14, 5, 7, 4, 0, 12, 6, 11, 8, 10, 2, 1, 9, 13};
// The cell of a character number, -1 when none holds it.
int32_t CellOf(int32_t character);
// The seven digit pictures of the time display (children "p_time_num_000" to
// "_006"), from `frames` left: minutes (children 5, 6), seconds (3, 4) and
// thousandths (0-2) with `jitter` added to non-zero thousandths and the sum
// held within 0-999. Each number is written from its ones digit up and stops
// when the rest is 0 (at least one digit); the other children show 0.
void TimeDigits(uint32_t frames, int32_t jitter, int32_t digits[7]);
// The shown tally: the row's votes by character, the player's vote (cell
// `choice`) added unless in the last chapter (index 5), each bar at most 16.
struct Tally {
  int32_t votes[kCells] = {};  // by character number
  int32_t winner_cell = 15;
};
Tally CountVotes(const VoteRow& row, int32_t chapter, int32_t choice);
}  // namespace vote

// The fourteen packages and the four copies both pages draw with.
class VoteResources {
 public:
  enum State : int32_t { kNone = 0, kStart = 1, kLoading = 2, kCopying = 3, kReady = 4, kRelease = 5 };
  enum Package : int32_t {
    kFrame = 0, kStart_ = 1, kGrid = 2, kCursor = 3, kButton = 4, kPortrait = 5, kName = 6, kTime = 7,
    kTitle = 8, kTimeUp = 9, kResultBg = 10, kResultName = 11, kBars = 12, kError = 13,
  };
  static const char* const kPaths[vote::kPackages];
  static constexpr int32_t kGroup = 10;
  static constexpr int32_t kOverrideRecords = 300;

  VoteResources(FlashSlots& flash, VoteScreenHost& host) : flash_(flash), host_(host) {}
  ~VoteResources() { ReleaseAll(); }
  VoteResources(const VoteResources&) = delete;
  VoteResources& operator=(const VoteResources&) = delete;

  void Request();
  void Update();
  void ReleaseAll();
  int32_t GetState() const { return state_; }
  int32_t Player(int32_t package) const { return package >= 0 && package < vote::kPackages ? players_[package] : -1; }
  int32_t FrameCopy(int32_t i) const { return frame_copies_[i & 1]; }
  int32_t PortraitCopy(int32_t i) const { return portrait_copies_[i & 1]; }
  // Portrait slot 0 (the selection) or 1 (the tally) shows image `number`.
  void SetPortrait(int32_t slot, int32_t number);
  void ReleasePortrait(int32_t slot);
  // The loaded image package of a slot, null while it loads or when none.
  const char* GetPortrait(int32_t slot);

 private:
  void _SetUp(int32_t slot);
  FlashSlots& flash_;
  VoteScreenHost& host_;
  int32_t state_ = kNone;
  int32_t players_[vote::kPackages] = {};
  int32_t player_states_[vote::kPackages] = {};
  int32_t frame_copies_[2] = {-1, -1};
  int32_t portrait_copies_[2] = {-1, -1};
  bool copies_set_up_[2][2] = {};  // [frame, portrait][copy]: drawn in 3D once made
  char portraits_[2][256] = {};
  bool portrait_requested_[2] = {};
};

class VoteScreen {
 public:
  VoteScreen(FlashSlots& flash, VoteScreenHost& host);
  ~VoteScreen();
  VoteScreen(const VoteScreen&) = delete;
  VoteScreen& operator=(const VoteScreen&) = delete;

  void RequestResources();
  bool AreResourcesReady() const { return resources_.GetState() == VoteResources::kReady; }
  void ReleaseResources() { resources_.ReleaseAll(); }
  void Open(int32_t kind, int32_t mode, const char* chapter_label, int32_t allow_any);
  void Update();
  bool IsDone(int32_t kind) const;
  bool IsTimeUp(int32_t flag) const { return flag == 0 && select_.time_up != 0; }
  void SetLayer(int32_t kind, int32_t layer);
  void SetPriorityBase(int32_t kind, int32_t base);
  void SetPositionVector(int32_t kind, const float* xyzw);
  void SetRotationVector(int32_t kind, const float* xyzw);
  void SetScaleVector(int32_t kind, const float* xyzw);
  void SetVisible(int32_t kind, int32_t visible);

  // The selection page.
  struct Select {
    int32_t state = 0, chapter = 0, column = -1, row = -1;
    int32_t dead[vote::kCells] = {};
    int32_t time_left = 50 * vote::kFrameRate, delay = 0, warned = 0, time_up = 0, allow_any = 0;
    float position[4] = {}, rotation[4] = {}, scale[4] = {1, 1, 1, 1};
    int32_t priority_base = 0, layer = 0;
    int32_t players[10] = {};
  };
  // The tally page.
  struct Result {
    int32_t state = 0, chapter = 0, choice = 0, wait_frames = 0;
    vote::Tally tally;
    float position[4] = {}, rotation[4] = {}, scale[4] = {1, 1, 1, 1};
    int32_t priority_base = 0, layer = 0;
    int32_t players[6] = {};
  };
  const Select& GetSelect() const { return select_; }
  const Result& GetResult() const { return result_; }
  int32_t GetCell() const { return select_.row < 0 ? 0 : select_.row * 4 + select_.column; }
  const VoteResources& GetResources() const { return resources_; }

 private:
  int32_t _Chapter(const char* label);
  void _OpenSelect();
  void _StepSelect();
  void _SelectInput();
  void _DrawSelect();
  void _OpenResult(int32_t choice);
  void _StepResult();
  void _DrawResult();
  void _Apply(int32_t kind);
  void _Play(int32_t slot, const char* label);
  bool _Ended(int32_t slot) const;

  FlashSlots& flash_;
  VoteScreenHost& host_;
  VoteResources resources_;
  Select select_;
  Result result_;
  int32_t select_run_ = 0, result_run_ = 0;
  int32_t kind_ = 0, mode_ = 0, allow_any_ = 0;
  char chapter_label_[255] = {};
  VoteRow row_;
  // The ticks each bar shows (-1 not yet told).
  int32_t ticks_shown_[vote::kCells] = {};
};
