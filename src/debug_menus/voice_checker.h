#pragma once
// The voice checker (game mode 18): every cue of the voice sheet, sorted by
// name and grouped by speaker; a group's cues are played, stopped, prepared,
// paused and sped up or down. Logic-thread side; its two panels
// (voice_checker_panels.h) change only through posted render commands.
//
// Use (one logic frame per Step, after WaitNextFrame):
//   VoiceChecker& checker = VoiceChecker::Instance();
//   checker.Open(task_root);
//   do WaitNextFrame(); while (!checker.Step(&GameServer::GetInstance()->pad()));
// Step returns true once the checker has closed: the panels are gone, the
// frame draw list reset, mode 16 (the debug main menu) set and every voice
// stopped. RunVoiceCheckerMode does exactly that loop.
#include <atomic>
#include <cstdint>
#include <vector>

#include "debug_menus/checker_mode.h"
#include "debug_menus/voice_checker_panels.h"

class KtPad;
class KtTask;
class RenderCommandQueue;

// Case-insensitive: the first four characters must agree (both names ending
// within them counts as agreement), then the names up to and including the
// next underscore (or the end).
bool IsSameVoiceGroup(const char* a, const char* b);
// Case-insensitive order of two names (negative, 0, positive); null sorts first.
int32_t CompareNamesNoCase(const char* a, const char* b);

class VoiceChecker final : public CheckerMode {
 public:
  static constexpr int32_t kCueNumberCount = 16384;
  static constexpr int32_t kNextMode = 16;

  enum Phase : int32_t {
    kClosed = 0,
    kStarting = 1,  // waits for the panels
    kGroups = 2,    // the group list
    kVoices = 3,    // one group's cues
    kLeaving = 4,   // waits for the panels to go
  };

  // The program's checker (posted commands point at it; never destroyed).
  static VoiceChecker& Instance();

  VoiceChecker() = default;
  VoiceChecker(const VoiceChecker&) = delete;
  VoiceChecker& operator=(const VoiceChecker&) = delete;

  // Set-up: posts the panels' creation (children of `parent`, which may be
  // null outside a task tree) and fades the music out. `queue` null: the program's queue.
  void Open(KtTask* parent, RenderCommandQueue* queue = nullptr) override;
  // Leaves at once (the panels' kill is posted, the voices stopped); the game mode is not changed.
  void Close() override;

  int32_t phase() const { return phase_; }
  int32_t groupCursor() const { return group_cursor_.cursor; }
  int32_t listCursor() const { return list_cursor_.cursor; }
  const std::vector<const char*>& voiceNames() const { return voice_names_; }
  const std::vector<VoiceGroup>& voiceGroups() const { return voice_groups_; }
  VoiceCheckerNameTask* namePanel() const { return name_panel_.load(); }
  VoiceCheckerVoiceTask* voicePanel() const { return voice_panel_.load(); }

 private:
  struct _Command;
  static void _Run(void* payload);
  void _Post(int32_t op, int32_t a = 0, int32_t b = 0, const void* pointer = nullptr);
  bool _Step() override;
  void _CollectNames();
  void _StepGroups();
  void _StepVoices();
  void _Free();

  RenderCommandQueue* queue_ = nullptr;
  KtTask* parent_ = nullptr;
  std::atomic<VoiceCheckerNameTask*> name_panel_{nullptr};
  std::atomic<VoiceCheckerVoiceTask*> voice_panel_{nullptr};
  int32_t phase_ = kClosed;
  CheckerListCursor group_cursor_;
  CheckerListCursor list_cursor_;
  std::vector<const char*> voice_names_;
  std::vector<VoiceGroup> voice_groups_;
};

// Game mode 18's body: the loop above with the game server's pad; returns
// after mode 16 was set.
void RunVoiceCheckerMode(KtTask* task_root);
