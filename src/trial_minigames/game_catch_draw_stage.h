#pragma once
// The catch games' stage in the game (catch_draw_stage.h): view 0 of the game
// server. The light is the frame's render colour target, which view 0's 3D
// passes draw into (its projector pass takes the spot and the wave); the
// stage is view 0's own target, which the view's 3D postprocess pass fills
// with that picture before the background (pass OPAQCHA) and the letters
// (pass 3DUI) draw over it; it is shown on the screen at the start of the
// INTEGRATE layer. So the game must run with view targets on and view 0's
// target made (GameAnagramHost::PrepareScreen); otherwise nothing draws.
// Window thread, but for SetLanguageWord.
#include "resource/render_target_textures.h"
#include "trial_minigames/catch_draw_stage.h"

class GameCatchDrawStage final : public CatchDrawStage {
 public:
  bool GetTargets(CatchDrawTargets* out) override;
  const KtFont* GetFont(int32_t slot) override;
  // Logic thread, before the tasks exist: the text language's code.
  void SetLanguageWord(const char* word);

 private:
  KtRenderTargetTextures<4> textures_;
  float letter_width_ = 100.0f;
};

// The game's stage; it lives as long as the program.
GameCatchDrawStage& GetGameCatchDrawStage();
