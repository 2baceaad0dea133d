#pragma once
// The game's side of the input actions' options: the confirm/cancel swap and
// the pad kind of the game server, the save's movement scheme, camera
// inversion, skills and vibration option. Installed once at start-up.
#include "media/game_input_sources.h"

class GameServer;
class PadInputManager;

class GameInputSettings final : public GameInputOptions {
 public:
  explicit GameInputSettings(GameServer& server) : server_(server) {}
  uint32_t GetDecideMask() const override;
  uint32_t GetCancelMask() const override;
  int32_t IsInputBlocked() const override;
  int32_t GetMoveControlType() const override;
  int32_t GetHorizontalCameraInvert() const override;
  int32_t GetVerticalCameraInvert() const override;
  int32_t IsSkillEquipped(const char* label) const override;
  int32_t IsVibrationOn() const override;
  int32_t GetPadKind() const override;
  void SetPadKind(int32_t kind) override;

 private:
  GameServer& server_;
};

// Makes the settings over the server and installs them for the input
// actions and the vibration service, and gives the input actions the mouse
// of the server's window (a second call for the same game keeps the first).
// They are the game's: a game that ends the process keeps them to the end (its
// logic thread may still read them); a game that is taken apart removes them
// before its server goes, and the next game installs its own.
void InstallGameInputSettings(GameServer& server, PadInputManager& input);
// Puts the input actions' defaults back (the manager, if any, gets the no-mouse
// default) and frees the settings and the mouse; only once the logic thread
// has stopped and while the server the mouse joined is still there.
void RemoveGameInputSettings(PadInputManager* input);
