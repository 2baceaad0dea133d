#pragma once
// The start-up's one step from "config.txt" to the objects that keep its
// values: ApplyConfig hands every key of a complete file to its owner, once,
// before the game first uses any of them. No owner reads GameConfig itself;
// GameConfig only reads, keeps and writes the file.
//
// An incomplete file, or one of another version, hands nothing: every owner
// keeps its default. So does a value the owner cannot take (a mouse speed
// that is not above 0).
#include <cstdint>

class GameConfig;
class GameServer;

// Where and how the window starts: outer top-left, client size, mode.
struct GameConfigWindow {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool full_screen = false;
  bool borderless = false;
};

// The owners of the file's keys, as the start-up wires them: the engine's
// start-up parameters (the window), the game server (display size, prompt
// style, FXAA) and the input layer (key bindings, mouse speed). Each default
// takes nothing.
class GameConfigOwners {
 public:
  virtual ~GameConfigOwners() = default;
  virtual void ApplyWindow(const GameConfigWindow& /*window*/) {}
  // The render size of the window mode the file starts in.
  virtual void ApplyDisplaySize(int32_t /*width*/, int32_t /*height*/) {}
  virtual void ApplyPadHelpType(int32_t /*type*/) {}
  virtual void ApplyFxaaSetting(int32_t /*setting*/) {}
  virtual void ApplyKeyBinding(int32_t /*action*/, int32_t /*slot*/, int32_t /*key*/) {}
  virtual void ApplyMouseSpeed(float /*speed*/) {}
};

// The game server's keys: the display size it requests once the engine's
// modules have started, the prompt style and the FXAA switch of its settings.
class GameServerConfigOwners : public GameConfigOwners {
 public:
  explicit GameServerConfigOwners(GameServer& server) : server_(server) {}
  void ApplyDisplaySize(int32_t width, int32_t height) override;
  void ApplyPadHelpType(int32_t type) override;
  void ApplyFxaaSetting(int32_t setting) override;

 private:
  GameServer& server_;
};

void ApplyConfig(const GameConfig& config, GameConfigOwners& owners);
