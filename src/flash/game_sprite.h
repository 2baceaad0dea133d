#pragma once
// One 2D or 3D sprite: a textured (or plain coloured) rectangle, free quad or
// triangle on the 1920 x 1080 virtual screen or in the scene. Its setters post
// to the window thread (kernel/window_command_poster.h) and take effect there
// at the next frame; Update rebuilds the draw record the draws read.
#include <cstdint>
#include <mutex>

#include "kernel/engine_math.h"

class Kt2Texture;
struct KtEnv;
struct KtPassNode;

// Render flags of the draw record.
enum : uint32_t {
  kGameSpriteFlipU = 0x40,
  kGameSpriteFlipV = 0x80,
  kGameSpriteAdditive = 0x400,
  kGameSpriteSubtractive = 0x800,
  kGameSpriteWriteAlpha = 0x4000,     // always set
  kGameSpriteShaderVariant = 0x8000,
  kGameSpriteFontShader = 0x10000,
  kGameSpritePointFilter = 0x20000,
  kGameSpriteTextureSource = 0x40000,  // an engine target: the alpha-replacing shaders
  kGameSpriteScreenFilter = 0x80000,
};

struct GameSpriteDrawRecord {
  uint32_t flags = 0;
  Kt2Texture* texture = nullptr;  // null: plain colour
  float pivot[2] = {};
  float vertices[4][2] = {};
  float uv[4][2] = {};
  float transform[6] = {1, 0, 0, 1, 0, 0};  // a, b, c, d, tx, ty: x' = x a + y c + tx, y' = x b + y d + ty
  float colors[4][4] = {};                  // corner colours, alpha already applied
};

class GameSprite {
 public:
  using PreDrawHook = void (*)(KtEnv* env);
  static constexpr int32_t kNameSize = 100;

  // Posts SetTexture of `texture` (if any).
  GameSprite(Kt2Texture* texture, int32_t slot, const char* name);
  virtual ~GameSprite() = default;
  GameSprite(const GameSprite&) = delete;
  GameSprite& operator=(const GameSprite&) = delete;

  // Posted setters (see the fields below for what each sets).
  void SetTexture(Kt2Texture* texture);
  void FitToTexture();  // size = the own texture's, UV pairs 0 / 1 = (0, 0) / (1, 1); size 0 without one
  void SetVisible(int32_t visible);
  void SetAlpha(float alpha);
  void SetColor(int32_t corner, float r, float g, float b, float a);  // corner < 0: all four; > 3 ignored
  void SetColorPacked(int32_t corner, uint32_t rgba);                  // byte 0 red ... byte 3 alpha
  void SetAddColor(float r, float g, float b, float a);
  void SetAddColorPacked(uint32_t rgba);
  void SetPosition(float x, float y);
  void SetPosition3D(float x, float y, float z);
  void SetPositionVector(const KtVector& v);
  void SetPivot(float x, float y);
  void SetSize(float width, float height);
  void SetRotation(float degrees);  // about z
  void SetRotationVector(const KtVector& v);
  void SetScale(float x, float y);
  void SetScaleVector(const KtVector& v);
  void SetParentPosition(float x, float y);
  void SetParentPosition3D(float x, float y, float z);
  void SetParentPositionVector(const KtVector& v);
  void SetParentRotation(float degrees);
  void SetParentRotation3D(float x, float y, float z);
  void SetParentRotationVector(const KtVector& v);
  void SetParentScale(float factor);
  void SetParentScale3D(float x, float y, float z);
  void SetParentScaleVector(const KtVector& v);
  void SetUV(int32_t pair, float u, float v);                // pair outside 0-3 ignored
  void SetVertexPosition(int32_t vertex, float x, float y);  // vertex outside 0-3 ignored
  void SetVertexMode(int32_t triangle);
  void SetQuadMode(int32_t quad);
  void SetMaskGroup(int32_t group);
  void SetLayer(int32_t layer);
  void SetPriority(int32_t priority);
  void SetBlendMode(int32_t mode);
  void SetFlipU(int32_t flip);
  void SetFlipV(int32_t flip);
  void SetTextureWrap(int32_t wrap);
  void SetStateFlag20000(int32_t point_filter);
  void SetShaderVariant(int32_t variant);
  void SetFontShader(int32_t font_shader);
  void SetScreenFilter(int32_t screen_filter);
  void SetFilterWeight0(float weight);
  void SetFilterWeight1(float weight);
  void SetFilterPower(float power);
  void SetFilterBlend(float blend);
  void SetFilterTexture(Kt2Texture* texture);
  void Set3D(int32_t in_3d);
  void SetDepthTest(int32_t depth_test);
  void SetViewSpace(int32_t view_space);
  void SetBillboard(int32_t billboard);
  void SetReleaseAfterDraw(int32_t release);  // also clears drawn once
  // Written directly, not posted: -1 own texture, 0-4 the game server's screen textures.
  void SetTextureSource(int32_t mode, int32_t id) {
    texture_source_mode = mode;
    texture_source_id = id;
  }

  // Window thread, once per frame (released sprites too).
  void Update();
  // The 2D draw (nothing for a 3D sprite) and the 3D draw (nothing for a 2D one).
  void Draw(KtEnv* env, KtPassNode* node, float sort_key);
  void Draw3D(KtEnv* env, KtPassNode* node, float sort_key);
  // Visible, not released, alpha and scale not 0, a rectangle not empty.
  bool CanDraw() const;
  // Vertex i of a triangle, pivot and 2D transform applied (virtual-screen pixels).
  void TransformedVertex(int32_t i, float* x, float* y) const;

  int32_t released = 0;
  int32_t frames_since_release = 0;
  Kt2Texture* own_texture = nullptr;
  Kt2Texture* filter_texture = nullptr;
  KtVector position = {0, 0, 0, 1};
  float pivot[2] = {};
  float size[2] = {};
  KtVector rotation = {0, 0, 0, 1};  // degrees
  KtVector scale = {1, 1, 1, 1};
  KtVector parent_position = {0, 0, 0, 1};
  KtVector parent_rotation = {0, 0, 0, 1};
  KtVector parent_scale = {1, 1, 1, 1};
  float uv[4][2] = {};
  float colors[4][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};  // TL, TR, BL, BR
  float alpha = 1.0f;
  float add_color[4] = {};
  int32_t visible = 1;
  int32_t virtual_screen = 1;
  int32_t flip_u = 0, flip_v = 0;
  int32_t blend_mode = 0;  // 0 alpha, 1 additive, 2 subtractive
  int32_t texture_wrap = 0;
  int32_t shader_variant = 0;
  int32_t point_filter = 0;
  int32_t priority = 0;
  int32_t font_shader = 0;
  int32_t layer = -1;
  int32_t screen_filter = 0;
  float filter_weight0 = 0.3333f, filter_weight1 = 0.6666f, filter_power = 0.5f, filter_blend = 0.0f;
  int32_t mask_group = -1;  // triangle batch 0-9; anything else: none
  int32_t release_after_draw = 0, drawn_once = 0;
  int32_t slot = -1;
  char name[kNameSize] = {};
  GameSpriteDrawRecord record;
  int32_t texture_source_mode = -1, texture_source_id = 0;
  int32_t triangle_mode = 0, quad_mode = 0;
  float vertices[4][2] = {};
  int32_t in_3d = 0, depth_test = 1, view_space = 0, billboard = 0;
  KtMatrix world_matrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  PreDrawHook pre_draw = nullptr;  // set directly by the owner
  // Set by the sprite manager: the posted stores run under its lock, as its
  // Copy reads the own texture on the logic thread.
  std::recursive_mutex* store_lock = nullptr;

 private:
  // Posts a copy of `size` bytes of `value` into the field at `field` (a member of this sprite).
  void _PostStore(void* field, const void* value, uint32_t size);
  void _PostFloats(float* field, const float* values, int32_t count) { _PostStore(field, values, uint32_t(count) * 4); }
  void _PostInt(int32_t* field, int32_t value) { _PostStore(field, &value, 4); }
  // The shape of the current mode with the render state of every shape.
  void _DrawShape(KtEnv* env, KtPassNode* node, float sort_key, bool in_3d_path);
  void _BuildWorldMatrix(KtEnv* env);
};
