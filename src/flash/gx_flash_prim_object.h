#pragma once
// A shape placed on a flash timeline: draws the quads of one shape record as
// flat or textured strips through its own and its parents' transforms, colour
// transforms and overrides, and writes a mask when placed with a clip depth.
// Its instance name may carry directives: "_uv_" (texture rectangle, l r t b
// in thousandths) and "_scroll_" (scroll speeds x y in thousandths per frame).
#include <cstdint>

#include "flash/game_flash_data.h"
#include "flash/game_flash_layer.h"
#include "flash/gx_flash_prim_draw.h"

class GxFlashPlayer;
class GxFlashPrimRepository;
class GameFlashTimeline;
struct KtPassNode;

enum : uint8_t {
  kGxFlashPrimTexRect = 1,  // "_uv_" given
  kGxFlashPrimScroll = 2,   // "_scroll_" given
};

class GxFlashPrimObject : public GameFlashLayerObject {
 public:
  GxFlashPrimObject(GxFlashPlayer* player, GxFlashPrimRepository* repository);
  ~GxFlashPrimObject() override;

  // matrix9: 3 x 3 rows; color8: multiply rgba, add rgba; either may be null (identity).
  void Setup(GameFlashTimeline* parent, const char* name, uint16_t character_id, const float* matrix9,
             const float* color8, bool is_mask);

  // Back to the layer object's defaults, then handed to its repository, which deletes it.
  void Reset() override;
  // Scrolling: the offsets move by the speeds, wrapped into [-1, 1).
  void Update() override;
  // The quads of its shape record, with the player's textures and mask state.
  void Draw(KtPassNode* node, const GameFlashDrawParams* parent, float sort_key) override;
  // The largest quad's width and height (and the input's, merged), through the
  // matrix diagonal and the own scale override.
  void GetSize(float* size_xy, bool merge) override;

  // The drawing of Draw with the quads and the player's side given (tests,
  // and callers that hold quads of their own).
  void DrawQuads(KtPassNode* node, const GameFlashDrawParams* parent, float sort_key, const GameFlashQuad* quads,
                 int32_t quad_count, const GxFlashPrimDrawContext& context);
  // GetSize over the given quads.
  void GetSizeOf(const GameFlashQuad* quads, int32_t quad_count, float* size_xy, bool merge) const;

  const char* name() const { return name_; }
  uint16_t character_id() const { return character_id_; }
  uint8_t directive_flags() const { return directive_flags_; }
  const float* tex_rect() const { return tex_rect_; }  // left, right, top, bottom
  const float* scroll_speed() const { return scroll_speed_; }
  const float* scroll_offset() const { return scroll_offset_; }
  GxFlashPlayer* player() const { return player_; }
  GxFlashPrimObject* next() const { return static_cast<GxFlashPrimObject*>(link_); }

 private:
  void ReadDirectives(const char* name);
  // The shape record's quads (null, count 0 without one).
  const GameFlashShapeData* Shape() const;
  // Width and height through the matrix diagonal and the own scale override.
  void Scale(float w, float h, float* size_xy) const;

  GxFlashPlayer* player_;
  GxFlashPrimRepository* repository_;
  const char* name_ = nullptr;
  uint16_t character_id_ = 0;
  uint8_t directive_flags_ = 0;
  float tex_rect_[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  float scroll_speed_[2] = {0.0f, 0.0f};
  float scroll_offset_[2] = {0.0f, 0.0f};
};
