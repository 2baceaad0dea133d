#pragma once
// The application object: the program's entry point drives one KtGame through
// StartUp, Start, Frame until IsFinished, and ShutDown.
#include <cstdint>

#include "kernel/weak_singleton.h"

// What the entry point hands to KtGame::StartUp.
struct KtGameStartUpRecord {
  int32_t argc;
  char** argv;
  void* instance;            // the program's instance handle
  const char* command_line;  // without the program name
  int32_t show_command;      // how the window is first shown
};

class KtGame : public KtInterfaceWeakSingleton<KtGame> {
 public:
  KtGame() = default;
  ~KtGame() override = default;

  virtual void StartUp(const KtGameStartUpRecord& record) = 0;
  virtual void Start() = 0;
  virtual void Frame() = 0;
  virtual void ShutDown() = 0;
  // Non-zero once the game server's quit flag is set: the frame in which the
  // window was destroyed is the last one.
  virtual int32_t IsFinished();
  // Passed on to the game server's application hooks, which do nothing.
  virtual void CallServerHook1();
  virtual void CallServerHook2();
};
