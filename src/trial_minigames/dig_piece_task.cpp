#include "trial_minigames/dig_piece_task.h"

#include <cmath>
#include <cstring>

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/env.h"
#include "graphics/screen_units.h"
#include "kernel/dynamic_packet.h"
#include "resource/builtin_shader.h"
#include "resource/resource_file.h"
#include "resource/shader_parameter_manager.h"
#include "trial_minigames/dig_game_pannel.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int32_t kTriangleStrip = 5, kQuadList = 7, kCompareAlways = 7;
constexpr int32_t kVsColour = 4, kVsTexturedColour = 3, kVsTextured = 2, kVsTexturedConstant = 5;
constexpr int32_t kPsColour = 0, kPsTexturedColour = 3;
// Sort keys of the 2D layer (a lower key lies in front).
constexpr float kTileKey = 3.0f, kCrackKey = 2.75f, kGlowKey = 2.5f, kFrameKey = 2.25f;
constexpr int32_t kTileTexture = 0, kHighlightTexture = 7, kFirstMaskTexture = 11, kFirstFrameTexture = 27,
                  kFlipBandTexture = 39, kFlipShadeTexture = 40;
constexpr const char* kGlowTexture = "piece_conc_ef.png";

float WrapPi(float a) {
  a = std::fmod(a + kPi, 2.0f * kPi);
  if (a < 0.0f) a += 2.0f * kPi;
  return a - kPi;
}

int32_t ColorIndex() {
  static const int32_t index = KtShaderParameterManager::GetInstance() != nullptr
                                   ? KtShaderParameterManager::GetInstance()->GetIndex("_kt_color")
                                   : -1;
  return index;
}

// Sampler A clamps (address 2), sampler B wraps (0); both filter linearly.
void BindTexture(KtEnv* env, int32_t slot, Kt2Texture* texture, bool clamp) {
  env->SetTexture(slot, texture);
  env->SetTextureAddress(slot, clamp ? 2 : 0);
  env->SetTextureFilter(slot, 1);
}

uint32_t Packed(const float (&c)[4], float alpha) {
  const float colour[4] = {c[0], c[1], c[2], alpha};
  return ColorFloatToBytes(colour, true);
}

using Corners = float[4][2];

void Lerp(const float* a, const float* b, float t, float* out) {
  out[0] = a[0] + (b[0] - a[0]) * t;
  out[1] = a[1] + (b[1] - a[1]) * t;
}

// One quad drawn on its own: a strip TL, TR, BL, BR with texture coordinates,
// or position only when `textured` is false.
void DrawImmediate(KtEnv* env, KtPassNode* node, const Corners& c, bool textured, float sort_key) {
  const uint32_t floats = textured ? 4 : 2;
  auto* v = static_cast<float*>(env->packet()->Alloc(4 * floats * sizeof(float)));
  if (v == nullptr) return;
  static const int32_t kStripOrder[4] = {0, 1, 3, 2};
  static const float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t k = kStripOrder[i];
    float* p = v + i * floats;
    ScreenToClip(c[k][0], c[k][1], &p[0], &p[1]);
    if (textured) {
      p[2] = kUv[k][0];
      p[3] = kUv[k][1];
    }
  }
  env->SetVertexDeclaration(textured ? GetVertexDeclarationP2T() : GetVertexDeclarationP2());
  env->SetVertexStream(0, v, floats * sizeof(float), 4);
  env->SetPrimitive(0, kTriangleStrip, 0, 4);
  env->SetDefaultDrawCallback();
  env->AddDrawCommand(node, sort_key, 0);
}

// A textured quad through built-in vertex shader 5 and pixel shader 3, coloured by the constant.
void DrawTextured(DigGameDraw* draw, const Corners& c, Kt2Texture* texture, bool clamp, const float (&colour)[4],
                  float sort_key) {
  if (texture == nullptr) return;
  KtEnv* env = draw->GetPlace().env;
  env->SetVertexShader(GetBuiltinVertexShader(kVsTexturedConstant));
  env->SetPixelShader(GetBuiltinPixelShader(kPsTexturedColour));
  BindTexture(env, 0, texture, clamp);
  env->SetShaderFloat4(ColorIndex(), colour[0], colour[1], colour[2], colour[3]);
  DrawImmediate(env, draw->GetPlace().node, c, true, sort_key);
  draw->CountImmediateDraw();
}

constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

DigGameDraw::DigGameDraw(KtTask* parent, DigKitHost* host) : KtTask(parent, "DigGameDraw"), host_(host) {}

void DigGameDraw::Setup(Kt2ResourceFile* textures, int32_t piece_count, const DigPieceColours& colours) {
  textures_ = textures;
  piece_count_ = piece_count;
  colours_ = colours;
}

Kt2Texture* DigGameDraw::GetTexture(int32_t index) const {
  return textures_ != nullptr ? textures_->GetTexture(index) : nullptr;
}

void DigGameDraw::PrePhase3() {
  drawing_ = false;
  batched_draws_ = immediate_draws_ = 0;
  for (int32_t& count : counts_) count = 0;
  place_ = host_ != nullptr ? host_->Get2DLayer() : DigDrawPlace{};
  if (textures_ == nullptr || piece_count_ <= 0 || place_.env == nullptr || place_.node == nullptr ||
      place_.env->packet() == nullptr)
    return;
  KtEnv* env = place_.env;
  const uint32_t bytes = uint32_t(piece_count_) * 4 * kVertexSize;
  for (uint8_t*& buffer : buffers_) {
    buffer = static_cast<uint8_t*>(env->packet()->Alloc(bytes));
    if (buffer == nullptr) return;  // out of frame memory: nothing drawn this frame
  }
  env->PushState();
  env->ResetFixedState();
  env->SetVirtualScreen(1920.0f, 1080.0f);
  if (place_.color != nullptr) env->SetRenderTarget(0, place_.color);
  if (place_.depth != nullptr) env->SetRenderTarget(kKtRenderTargetDepth, place_.depth);
  env->SetAlphaBlend();
  env->SetDepthTest(1, kCompareAlways);
  env->SetDepthWrite(0);
  env->SetCullMode(0);
  drawing_ = true;
}

bool DigGameDraw::AppendQuad(int32_t buffer, const float (&corners)[4][2], uint32_t packed_colour) {
  if (!drawing_ || counts_[buffer] + 4 > piece_count_ * 4) return false;
  static const float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  uint8_t* out = buffers_[buffer] + size_t(counts_[buffer]) * kVertexSize;
  for (int32_t i = 0; i < 4; ++i, out += kVertexSize) {
    float v[5];
    ScreenToClip(corners[i][0], corners[i][1], &v[0], &v[1]);
    std::memcpy(&v[2], &packed_colour, 4);
    v[3] = kUv[i][0];
    v[4] = kUv[i][1];
    std::memcpy(out, v, kVertexSize);
  }
  counts_[buffer] += 4;
  return true;
}

void DigGameDraw::PostPhase3() {
  if (!drawing_) return;
  KtEnv* env = place_.env;
  env->SetVertexShader(GetBuiltinVertexShader(kVsTexturedColour));
  env->SetPixelShader(GetBuiltinPixelShader(kPsTexturedColour));
  env->SetVertexDeclaration(GetVertexDeclarationP2CT());
  env->SetDefaultDrawCallback();
  for (int32_t i = 0; i < kBufferCount; ++i) {
    if (counts_[i] == 0) continue;
    Kt2Texture* texture = i < kColourBuffers ? GetTexture(kTileTexture + i)
                          : i == kGlowBuffer ? (textures_ != nullptr ? textures_->FindTexture(kGlowTexture) : nullptr)
                                             : GetTexture(kFirstFrameTexture + i - kFirstFrameBuffer);
    if (texture == nullptr) continue;
    BindTexture(env, 0, texture, i < kColourBuffers);
    env->SetVertexStream(0, buffers_[i], kVertexSize, uint32_t(counts_[i]));
    env->SetPrimitive(0, kQuadList, 0, uint32_t(counts_[i]));
    const float key = i < kColourBuffers ? kTileKey : i == kGlowBuffer ? kGlowKey : kFrameKey;
    if (env->AddDrawCommand(place_.node, key, 0) != nullptr) ++batched_draws_;
  }
  env->PopState();
  drawing_ = false;
}

DigGamePieceTask::DigGamePieceTask(DigGameDraw* parent) : KtTask(parent, "DigGamePieceTask"), draw_(parent) {}

void DigGamePieceTask::ApplySetup(const Setup& setup) {
  mask_shader_ = setup.mask_shader;
  style_ = setup.style;
  x_ = setup.x;
  y_ = setup.y;
  width_ = setup.width;
  height_ = setup.height;
  colour_ = previous_colour_ = setup.colour;
  depth_ = 0.0f;
  duration_ = 0.0f;
  progress_ = 1.0f;
}

void DigGamePieceTask::ApplyDisplay(const DigPieceDisplay& display) {
  const float dt = pending_dt_ + display.dt;
  display_ = display;
  pending_dt_ = dt;
}

void DigGamePieceTask::ChangeColour(int32_t colour) {
  previous_colour_ = colour_;
  colour_ = colour;
  duration_ = 0.25f;
  progress_ = 0.0f;
}

void DigGamePieceTask::Fly(float velocity_x, float velocity_y, float depth_speed, float spin) {
  velocity_x_ = velocity_x;
  velocity_y_ = velocity_y;
  depth_speed_ = depth_speed;
  spin_ = spin;
}

void DigGamePieceTask::PrePhase1() {
  const float dt = pending_dt_;
  if (display_.display_state == kDigPieceFlying) {
    x_ += dt * velocity_x_;
    y_ += dt * velocity_y_;
    depth_ += dt * depth_speed_;
    angle_ = WrapPi(angle_ + dt * spin_);
  }
  if (colour_ != previous_colour_) {
    progress_ += duration_ > 0.0f ? dt / duration_ : 1.0f;
    if (progress_ >= 1.0f) {
      progress_ = 1.0f;
      previous_colour_ = colour_;
    }
  }
  pending_dt_ = 0.0f;
}

void DigGamePieceTask::ComputeCorners(float (&corners)[4][2]) const {
  const float t = display_.shake_time;
  const float amplitude = t != 0.0f ? 4.0f * (1.0f - t) : 0.0f;
  const float a = WrapPi(t * 2.0f * kPi * 4.0f);
  const float cx = x_ + width_ * 0.5f + amplitude * std::cos(a);
  const float cy = y_ + height_ * 0.5f + amplitude * std::sin(a);
  const float f = 128.0f - depth_ < 0.01f ? 0.0f : 128.0f / (128.0f - depth_);
  const float s = display_.display_state == kDigPieceRestoring ? std::sin(display_.alpha * kPi * 0.5f) : 1.0f;
  const float c = std::cos(angle_), n = std::sin(angle_);
  const float hw = width_ * 0.5f, hh = height_ * 0.5f;
  const float local[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
  for (int32_t i = 0; i < 4; ++i) {
    const float lx = (local[i][0] * c - local[i][1] * n) * s, ly = (local[i][0] * n + local[i][1] * c) * s;
    corners[i][0] = (cx + lx) * f + 960.0f;
    corners[i][1] = (cy + ly) * f + 540.0f;
  }
}

void DigGamePieceTask::PrePhase3() {
  const int32_t state = display_.display_state;
  if (!draw_->IsDrawing() || state == kDigPieceNone || state == kDigPieceGone) return;
  if (colour_ < 0 || colour_ >= DigGameDraw::kColourBuffers) return;
  float corners[4][2];
  ComputeCorners(corners);
  KtEnv* env = draw_->GetPlace().env;
  env->PushState();
  _DrawTile(corners);
  const DigPieceColours& colours = draw_->GetColours();
  const int32_t crack = display_.crack > DigGamePannel::kMaxCrack ? DigGamePannel::kMaxCrack : display_.crack;
  if (crack > 0)
    DrawTextured(draw_, corners, draw_->GetTexture(kHighlightTexture + crack), false,
                 colours.rgba[DigPieceColours::kCrack], kCrackKey);
  if (state == kDigPieceHighlighted)
    DrawTextured(draw_, corners, draw_->GetTexture(kHighlightTexture), false, colours.rgba[DigPieceColours::kInTheWay],
                 kGlowKey);
  if (state == kDigPieceRemovable) _DrawGlow(corners);
  if (display_.flags != 0) _DrawFrame();
  env->PopState();
}

void DigGamePieceTask::_DrawTile(const float (&corners)[4][2]) {
  if (display_.display_state == kDigPieceVanishing) {
    const float alpha = display_.alpha < 0.0f ? 0.0f : (display_.alpha > 1.0f ? 1.0f : display_.alpha);
    draw_->AppendQuad(colour_, corners, Packed(kWhite, alpha));
    return;
  }
  if (colour_ == previous_colour_ || previous_colour_ < 0 || previous_colour_ >= DigGameDraw::kColourBuffers) {
    draw_->AppendQuad(colour_, corners, Packed(kWhite, 1.0f));
    return;
  }
  if (style_ == 0) {
    _DrawFlip(corners);
    return;
  }
  const int32_t step = int32_t(std::floor(progress_ * 16.0f));
  if (step < 1 || mask_shader_ == nullptr) {
    DrawTextured(draw_, corners, draw_->GetTexture(kTileTexture + previous_colour_), true, kWhite, kTileKey);
    return;
  }
  Kt2Texture* old_tile = draw_->GetTexture(kTileTexture + previous_colour_);
  Kt2Texture* new_tile = draw_->GetTexture(kTileTexture + colour_);
  Kt2Texture* mask = draw_->GetTexture(kFirstMaskTexture + (step > 15 ? 15 : step));
  if (old_tile == nullptr || new_tile == nullptr || mask == nullptr) return;
  KtEnv* env = draw_->GetPlace().env;
  env->SetVertexShader(GetBuiltinVertexShader(kVsTextured));
  env->SetPixelShader(mask_shader_);
  BindTexture(env, 0, old_tile, true);
  BindTexture(env, 1, new_tile, true);
  BindTexture(env, 2, mask, true);
  env->SetShaderFloat4(ColorIndex(), 1.0f, 1.0f, 1.0f, 1.0f);
  DrawImmediate(env, draw_->GetPlace().node, corners, true, kTileKey);
  draw_->CountImmediateDraw();
}

void DigGamePieceTask::_DrawFlip(const float (&corners)[4][2]) {
  KtEnv* env = draw_->GetPlace().env;
  KtPassNode* node = draw_->GetPlace().node;
  const float* tl = corners[0];
  const float* tr = corners[1];
  const float* br = corners[2];
  const float* bl = corners[3];
  // 1. Black behind the turning card.
  env->SetVertexShader(GetBuiltinVertexShader(kVsColour));
  env->SetPixelShader(GetBuiltinPixelShader(kPsColour));
  env->SetShaderFloat4(ColorIndex(), 0.0f, 0.0f, 0.0f, 1.0f);
  DrawImmediate(env, node, corners, false, kTileKey);
  draw_->CountImmediateDraw();
  // 2. The card: narrowed towards its middle, the tile switching at half time.
  const float q = progress_ < 0.5f ? progress_ : 1.0f - progress_;
  const float p = std::fmin(q * 1.6f, 0.725f), k2 = std::fmin(q * 0.16f, 0.15f);
  float card[4][2];
  Lerp(tl, tr, p, card[0]);
  Lerp(tr, tl, k2, card[1]);
  Lerp(br, bl, p, card[2]);
  Lerp(bl, br, k2, card[3]);
  const float* base = draw_->GetColours().rgba[DigPieceColours::kBase0 + colour_];
  DrawTextured(draw_, card, draw_->GetTexture(kTileTexture + (progress_ < 0.5f ? previous_colour_ : colour_)), true,
               kWhite, kTileKey);
  // 3. The shade over the card, tinted with the new colour.
  if (progress_ < 0.5f || p >= 0.725f) {
    const float shade[4] = {base[0], base[1], base[2], p / 0.725f};
    DrawTextured(draw_, card, draw_->GetTexture(kFlipShadeTexture), false, shade, kTileKey);
  }
  // 4. The band widening from the middle line over the first half.
  const float kk = std::sin(std::fmin(progress_, 0.5f) * kPi) * 0.5f;
  float band[4][2];
  for (int32_t i = 0; i < 2; ++i) {
    band[0][i] = tl[i] * (0.5f + kk) + tr[i] * (0.5f - kk);
    band[1][i] = tl[i] * (0.5f - kk) + tr[i] * (0.5f + kk);
    band[3][i] = bl[i] * (0.5f + kk) + br[i] * (0.5f - kk);
    band[2][i] = bl[i] * (0.5f - kk) + br[i] * (0.5f + kk);
  }
  const float tint[4] = {base[0], base[1], base[2], base[3]};
  DrawTextured(draw_, band, draw_->GetTexture(kFlipBandTexture), false, tint, kTileKey);
}

void DigGamePieceTask::_DrawGlow(const float (&corners)[4][2]) {
  const float phase = display_.alpha;
  const float b = phase < 0.5f ? std::sin(phase * kPi) : 0.0f;
  const float a = phase < 0.5f ? std::cos(phase * kPi) : 0.0f;
  const float cx = (corners[0][0] + corners[1][0] + corners[2][0] + corners[3][0]) * 0.25f;
  const float cy = (corners[0][1] + corners[1][1] + corners[2][1] + corners[3][1]) * 0.25f;
  float glow[4][2];
  for (int32_t i = 0; i < 4; ++i) {
    glow[i][0] = corners[i][0] * b + cx * (1.0f - b);
    glow[i][1] = corners[i][1] * b + cy * (1.0f - b);
  }
  draw_->AppendQuad(DigGameDraw::kGlowBuffer, glow,
                    Packed(draw_->GetColours().rgba[DigPieceColours::kConcentration], a < 0.0f ? 0.0f : a));
}

void DigGamePieceTask::_DrawFrame() {
  const DigPieceColours& colours = draw_->GetColours();
  float alpha;
  const float* rgb;
  if (display_.display_state == kDigPieceRemovable) {
    rgb = colours.rgba[DigPieceColours::kConcentrationFrame];
    alpha = (1.0f - std::cos(display_.alpha * 2.0f * kPi)) * 0.5f;
  } else {
    rgb = colours.rgba[DigPieceColours::kRemovableFrame];
    alpha = rgb[3];
  }
  const float colour[4] = {rgb[0], rgb[1], rgb[2], 1.0f};
  const uint32_t packed = Packed(colour, alpha);
  DigFramePiece pieces[12];
  const int32_t count = ComputeDigFramePieces(display_.flags, x_ + 960.0f, y_ + 540.0f, width_, height_, pieces);
  for (int32_t i = 0; i < count; ++i) {
    const DigFramePiece& p = pieces[i];
    const float quad[4][2] = {{p.left, p.top}, {p.right, p.top}, {p.right, p.bottom}, {p.left, p.bottom}};
    draw_->AppendQuad(DigGameDraw::kFirstFrameBuffer + p.buffer, quad, packed);
  }
}

int32_t ComputeDigFramePieces(int32_t f, float x0, float y0, float w, float h, DigFramePiece (&out)[12]) {
  const bool up = f & kDigFrameUp, down = f & kDigFrameDown, left = f & kDigFrameLeft, right = f & kDigFrameRight;
  constexpr float e = 16.0f;
  int32_t n = 0;
  const auto add = [&](int32_t buffer, float l, float t, float r, float b) { out[n++] = {buffer, l, t, r, b}; };
  if (!up && !left) add(0, x0, y0, x0 + e, y0 + e);
  if (up && left && !(f & kDigFrameUpLeft)) add(8, x0, y0, x0 + e, y0 + e);
  if (!up && !right) add(2, x0 + w - e, y0, x0 + w, y0 + e);
  if (up && right && !(f & kDigFrameUpRight)) add(9, x0 + w - e, y0, x0 + w, y0 + e);
  if (!down && !left) add(5, x0, y0 + h - e, x0 + e, y0 + h);
  if (down && left && !(f & kDigFrameDownLeft)) add(10, x0, y0 + h - e, x0 + e, y0 + h);
  if (!down && !right) add(7, x0 + w - e, y0 + h - e, x0 + w, y0 + h);
  if (down && right && !(f & kDigFrameDownRight)) add(11, x0 + w - e, y0 + h - e, x0 + w, y0 + h);
  const float span_left = x0 + (left ? 0.0f : e), span_right = x0 + w - (right ? 0.0f : e);
  const float span_top = y0 + (up ? 0.0f : e), span_bottom = y0 + h - (down ? 0.0f : e);
  if (!up) add(1, span_left, y0, span_right, y0 + e);
  if (!down) add(6, span_left, y0 + h - e, span_right, y0 + h);
  if (!left) add(3, x0, span_top, x0 + e, span_bottom);
  if (!right) add(4, x0 + w - e, span_top, x0 + w, span_bottom);
  return n;
}
