#pragma once
// The dig grid's window-thread tasks. One DigGamePieceTask per piece turns
// the piece's posted state into quads; the DigGameDraw task above them
// collects the tiles, glows and frame pieces of all pieces into 19 vertex
// buffers (six tiles, the glow, twelve frame pieces) and submits each
// non-empty one as one draw; transitions, cracks and highlights are drawn one
// quad at a time. Their fields change only through the commands the panel
// posts (dig_game_pannel.h), which run before the frame's task phases.
//
// Piece texture file: 0-5 the colour tiles, 7 highlight, 7 + level the crack
// of level 1-4 (the indices from 12 on are the transition masks), 12-26 the
// masks of the mask transition, 27-38 the frame pieces, 39 the flip band,
// 40 the flip shade, "piece_conc_ef.png" the glow.
#include <cstdint>

#include "kernel/task.h"
#include "trial_minigames/dig_kit_host.h"
#include "trial_minigames/piece_colors_table.h"

class Kt2PixelShader;
class Kt2ResourceFile;
class Kt2Texture;

// What the panel posts for a piece every frame.
struct DigPieceDisplay {
  int32_t display_state = 0;
  float alpha = 0.0f;
  int32_t flags = 0;
  int32_t crack = 0;
  float shake_time = 0.0f;
  float dt = 0.0f;
};

// One piece of a group frame: its buffer (0-11, texture 27 + buffer) and
// its rectangle in screen pixels.
struct DigFramePiece {
  int32_t buffer;
  float left, top, right, bottom;
};
// The frame pieces of a piece at (x0, y0) of w x h from its frame bits: the
// outer corners where neither side has a member, the inner corners where both
// sides have one but the diagonal has not, and the edges along the open
// sides; 16 pixels wide. Returns how many were written (at most 12).
int32_t ComputeDigFramePieces(int32_t flags, float x0, float y0, float w, float h, DigFramePiece (&out)[12]);

class DigGameDraw : public KtTask {
 public:
  static constexpr int32_t kColourBuffers = 6;
  static constexpr int32_t kGlowBuffer = 6;
  static constexpr int32_t kFrameBuffers = 12;
  static constexpr int32_t kFirstFrameBuffer = 7;
  static constexpr int32_t kBufferCount = kColourBuffers + 1 + kFrameBuffers;
  static constexpr uint32_t kVertexSize = 20;  // x, y (clip), colour bytes, u, v

  DigGameDraw(KtTask* parent, DigKitHost* host);

  void Setup(Kt2ResourceFile* textures, int32_t piece_count, const DigPieceColours& colours);

  // Takes this frame's buffers from frame memory before the pieces append.
  void PrePhase3() override;
  // One draw per non-empty buffer.
  void PostPhase3() override;

  // For the pieces, during phase 3: false when nothing is drawn this frame.
  bool IsDrawing() const { return drawing_; }
  const DigDrawPlace& GetPlace() const { return place_; }
  Kt2ResourceFile* GetTextures() const { return textures_; }
  Kt2Texture* GetTexture(int32_t index) const;
  const DigPieceColours& GetColours() const { return colours_; }
  // Appends the quad's four corners (TL, TR, BR, BL; pixels) to buffer i; false when full.
  bool AppendQuad(int32_t buffer, const float (&corners)[4][2], uint32_t packed_colour);
  int32_t GetVertexCount(int32_t buffer) const { return counts_[buffer]; }
  // This frame's draws: batched buffers, and quads drawn one at a time.
  int32_t GetBatchedDraws() const { return batched_draws_; }
  int32_t GetImmediateDraws() const { return immediate_draws_; }
  void CountImmediateDraw() { ++immediate_draws_; }

 private:
  DigKitHost* host_;
  Kt2ResourceFile* textures_ = nullptr;
  int32_t piece_count_ = 0;
  DigPieceColours colours_;
  DigDrawPlace place_;
  bool drawing_ = false;
  uint8_t* buffers_[kBufferCount] = {};
  int32_t counts_[kBufferCount] = {};
  int32_t batched_draws_ = 0;
  int32_t immediate_draws_ = 0;
};

class DigGamePieceTask : public KtTask {
 public:
  explicit DigGamePieceTask(DigGameDraw* parent);

  struct Setup {
    Kt2PixelShader* mask_shader = nullptr;
    int32_t style = 0;  // 0 flip, 1 mask
    float x = 0.0f, y = 0.0f, width = 80.0f, height = 80.0f;
    int32_t colour = 0;
  };
  void ApplySetup(const Setup& setup);
  void ApplyDisplay(const DigPieceDisplay& display);
  // Starts a 0.25 s transition from the colour shown now.
  void ChangeColour(int32_t colour);
  void Fly(float velocity_x, float velocity_y, float depth_speed, float spin);

  // Flight and the running transition.
  void PrePhase1() override;
  void PrePhase3() override;

  // The four corners (TL, TR, BR, BL) in screen pixels as drawn now.
  void ComputeCorners(float (&corners)[4][2]) const;
  int32_t GetColour() const { return colour_; }
  int32_t GetPreviousColour() const { return previous_colour_; }
  float GetProgress() const { return progress_; }
  float GetDepth() const { return depth_; }
  float GetX() const { return x_; }
  float GetY() const { return y_; }
  const DigPieceDisplay& GetDisplay() const { return display_; }

 private:
  void _DrawTile(const float (&corners)[4][2]);
  void _DrawFlip(const float (&corners)[4][2]);
  void _DrawGlow(const float (&corners)[4][2]);
  void _DrawFrame();

  DigGameDraw* draw_;
  DigPieceDisplay display_;
  Kt2PixelShader* mask_shader_ = nullptr;
  int32_t style_ = 0;
  int32_t colour_ = 0;
  int32_t previous_colour_ = 0;
  float duration_ = 0.0f;
  float x_ = 0.0f, y_ = 0.0f;
  float depth_ = 0.0f;
  float angle_ = 0.0f;
  float velocity_x_ = 0.0f, velocity_y_ = 0.0f;
  float depth_speed_ = 0.0f;
  float spin_ = 0.0f;
  float progress_ = 1.0f;
  float width_ = 80.0f, height_ = 80.0f;
  float pending_dt_ = 0.0f;
};
