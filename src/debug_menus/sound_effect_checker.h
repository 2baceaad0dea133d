#pragma once
// The sound-effect checker (game mode 17): the sound designers choose a type
// and a chapter bank (loaded through the resident sets), then go through the
// effect cues of "se_checker.dat" that those banks and the resident effects
// hold, play, stop and re-pitch them. Logic-thread side; its two panels
// (se_checker_panels.h) change only through posted render commands.
//
// Use (one logic frame per Step, after WaitNextFrame):
//   SoundEffectChecker& checker = SoundEffectChecker::Instance();
//   checker.Open(task_root);
//   do WaitNextFrame(); while (!checker.Step(&GameServer::GetInstance()->pad()));
// Step returns true once the checker has closed: the panels are gone, the
// resident sets are back to mode 1 and no chapter, the package is released,
// the frame draw list reset and mode 16 (the debug main menu) set.
// RunSeCheckerMode does exactly that loop.
#include <atomic>
#include <cstdint>

#include "debug_menus/checker_mode.h"
#include "debug_menus/se_checker_table.h"

class KtPad;
class KtTask;
class RenderCommandQueue;
class SeCheckerBankTask;
class SeCheckerSoundTask;

class SoundEffectChecker final : public CheckerMode {
 public:
  static constexpr const char* kPackage = "test/se_checker/se_checker.KTC";
  static constexpr int32_t kPackageCategory = 10;
  static constexpr int32_t kNextMode = 16;

  enum Phase : int32_t {
    kClosed = 0,
    kStarting = 1,   // waits for the panels, the package and the resident sets
    kBanks = 2,      // the bank panel
    kBuilding = 3,   // the list build was posted
    kList = 4,       // the cue list
    kLeaving = 5,    // waits for the panels to go and the resident sets
  };

  // The program's checker. Posted commands point at the checker that posted
  // them, so a checker must outlive the window frame after its last post; this
  // one is never destroyed.
  static SoundEffectChecker& Instance();

  SoundEffectChecker() = default;
  ~SoundEffectChecker() override = default;
  SoundEffectChecker(const SoundEffectChecker&) = delete;
  SoundEffectChecker& operator=(const SoundEffectChecker&) = delete;

  // Set-up: posts the panels' creation (children of `parent`, which may be
  // null outside a task tree), requests the package and the resident sets of
  // no type and no chapter bank, and fades the music out. `queue` null: the
  // program's queue.
  void Open(KtTask* parent, RenderCommandQueue* queue = nullptr) override;
  // Leaves at once from any phase (the panels' kill is posted, the package
  // released, effects stopped); nothing is waited for and the game mode is not changed.
  void Close() override;

  int32_t phase() const { return phase_; }
  int32_t bankRow() const { return bank_row_; }
  int32_t typeBank() const { return type_bank_; }
  int32_t chapterBank() const { return chapter_bank_; }
  int32_t listCursor() const { return list_cursor_; }
  const SeCheckerTable& table() const { return table_; }
  // The panels (null before they are made and after they are killed); for the window thread and tests.
  SeCheckerBankTask* bankPanel() const { return bank_panel_.load(); }
  SeCheckerSoundTask* soundPanel() const { return sound_panel_.load(); }

 private:
  struct _Command;
  static void _Run(void* payload);
  bool _Step() override;
  void _Post(int32_t op, int32_t a = 0, int32_t b = 0);
  void _PostBankValues();
  void _StepStarting();
  void _StepBanks();
  void _StepBuilding();
  void _StepList();
  bool _StepLeaving();
  void _Leave();

  RenderCommandQueue* queue_ = nullptr;
  KtTask* parent_ = nullptr;
  std::atomic<SeCheckerBankTask*> bank_panel_{nullptr};
  std::atomic<SeCheckerSoundTask*> sound_panel_{nullptr};
  SeCheckerTable table_;
  int32_t phase_ = kClosed;
  int32_t bank_row_ = 0;
  int32_t type_bank_ = 0;
  int32_t chapter_bank_ = -1;
  int32_t list_cursor_ = 0;
  int32_t list_top_ = 0;
  int32_t builds_seen_ = 0;
  int32_t shown_ready_ = -1;  // the ready bits last posted to the bank panel
  bool package_requested_ = false;
};

// Game mode 17's body: the loop above with the game server's pad; returns
// after mode 16 was set.
void RunSeCheckerMode(KtTask* task_root);
