#pragma once
// Where the catch kit's and the anagram's window-thread tasks draw. A catch
// game's stage is three pictures of one frame:
//   - the light: view 0's colour target, black but for the spot and the wave
//     drawn into it at its projector pass; the background and the letters
//     read it as their mask;
//   - the stage: view 0's output target, into which the background and then
//     the masked letters draw (after the view's 3D picture was copied there),
//     and which is shown on the screen under the 2D layers;
//   - the front 2D layer: the flying letter, always visible.
// Window thread only. The base has no targets and no fonts: every task draws
// nothing. The game's stage (game_catch_draw_stage.h) reads the game server's
// views; the render tests give targets of their own.
#include <cstdint>

struct KtEnv;
struct KtFont;
struct KtPassNode;
struct KtRenderTarget;
class Kt2Texture;

struct CatchDrawTargets {
  KtEnv* env = nullptr;
  KtPassNode* light_node = nullptr;
  KtRenderTarget* light_color = nullptr;
  KtRenderTarget* light_depth = nullptr;
  Kt2Texture* light_texture = nullptr;  // light_color read as a texture
  KtPassNode* stage_node = nullptr;     // the background
  KtPassNode* letter_node = nullptr;    // the masked letters, after the background
  KtRenderTarget* stage_color = nullptr;
  KtRenderTarget* stage_depth = nullptr;
  // The stage's picture shown on the screen (null: the stage is the screen).
  KtPassNode* show_node = nullptr;
  KtRenderTarget* show_color = nullptr;
  Kt2Texture* stage_texture = nullptr;  // stage_color read as a texture
  KtPassNode* front_node = nullptr;
  KtRenderTarget* front_color = nullptr;
  KtRenderTarget* front_depth = nullptr;
  // A letter's glyph box is this wide: 50 for the narrow letters of "US" and
  // "FR", 100 otherwise.
  float letter_width = 100.0f;
};

class CatchDrawStage {
 public:
  virtual ~CatchDrawStage() = default;
  // This frame's targets; false when view 0 is not drawn live (nothing draws).
  virtual bool GetTargets(CatchDrawTargets* /*out*/) { return false; }
  // Font slot 0-3; null when empty.
  virtual const KtFont* GetFont(int32_t /*slot*/) { return nullptr; }
};

// The do-nothing stage.
CatchDrawStage& NoCatchDrawStage();
