#pragma once
// WrdSceneRestore: the scene restore of a continued game, a part of the
// story's manager. A run started with start kind 2 sets restore state 1;
// Step then rebuilds the saved scene over several story frames (states
// 1-11) and lets the interpreter go on at the saved program counter
// (wrd_scene_restore.cpp: the state machine, the check of the saved state,
// states 1-4, 10 and 11; wrd_scene_restore_scene.cpp: state 5;
// wrd_scene_restore_finish.cpp: states 6-9). A bad saved value, or a wait on
// something that can never come, ends the story with one error line.
#include <cstddef>
#include <cstdint>

class WrdScriptManager;
struct WrdRuntimeState;
struct WrdScriptState;

class WrdSceneRestore {
 public:
  // The restore states 1-11 (0 idle), kept in restore_state.
  enum RestoreState : int32_t {
    kRestoreIdle = 0,
    kRestoreBegin = 1,
    kRestoreProgramWorld = 2,
    kRestoreLoads = 3,
    kRestoreUi = 4,
    kRestoreScene = 5,
    kRestoreKinema = 6,
    kRestoreFlashes = 7,
    kRestoreSettle = 8,
    kRestoreResume = 9,
    kRestoreReset = 10,
    kRestoreReseat = 11,
  };

  explicit WrdSceneRestore(WrdScriptManager& manager) : manager_(manager) {}
  WrdSceneRestore(const WrdSceneRestore&) = delete;
  WrdSceneRestore& operator=(const WrdSceneRestore&) = delete;

  // One frame of the restore: 1 when the story step is to end for this
  // frame, 0 when it goes on.
  int32_t Step();

  // The player's input is held back while a continued scene is rebuilt: the
  // story is busy and the game server's input-blocked flag is set, so keys
  // and the mouse count for nothing and the mouse leaves mouse mode (the pad
  // still answers, as it does in an inactive window).
  void HoldPlayerInput(bool held);

  // The restore's fields (cleared by the manager's Reset): its state, the
  // frames it has waited, and whether the shown line came back.
  int32_t restore_state = 0;
  int32_t restore_counter = 0;
  int32_t message_restored = 0;

 private:
  // The states: each returns what Step returns; _FailRestore ends the story
  // with one error line.
  bool _CheckRestoreState(char* why, size_t size) const;
  int32_t _FailRestore(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int32_t _RestoreBegin();
  int32_t _RestoreProgramWorld();
  int32_t _RestoreLoads();
  int32_t _RestoreUi();
  int32_t _RestoreScene();
  void _RestoreObjects();
  void _RestoreCharacters();
  void _RestoreProgramWorldScene();
  void _RestoreSceneKind();
  void _RestoreMessage();
  int32_t _RestoreKinema();
  int32_t _RestoreFlashes();
  int32_t _RestoreSettle();
  int32_t _RestoreResume();
  int32_t _RestoreReseat();

  // The manager's working state and runtime block (null without a run).
  WrdScriptState* _Working() const;
  WrdRuntimeState* _Runtime() const;

  WrdScriptManager& manager_;
};
