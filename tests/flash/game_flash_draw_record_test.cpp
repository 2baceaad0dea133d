// Draw records composed through an object's own parameters and its parent's:
// matrices in order, colour terms with their clamps, and each override bit.
#include "flash/game_flash_draw_record.h"

#include <gtest/gtest.h>

#include <string>

#include "flash/game_flash_draw_params.h"
#include "flash/game_flash_draw_services.h"

namespace {

// A 100 x 50 quad at (10, 20), texture rectangle (0, 0, 1, 1), colour multiply 1.
GameFlashDrawRecord Quad() {
  GameFlashDrawRecord r;
  const float corners[4][2] = {{10, 20}, {110, 20}, {10, 70}, {110, 70}};
  for (int i = 0; i < 4; ++i) r.corners[i][0] = corners[i][0], r.corners[i][1] = corners[i][1];
  r.tex_rect[2] = r.tex_rect[3] = 1.0f;
  for (float& m : r.color_multiply) m = 1.0f;
  return r;
}

GameFlashDrawParams Params(float a, float b, float c, float d, float tx, float ty) {
  GameFlashDrawParams p;
  const float m[9] = {a, b, 0, c, d, 0, tx, ty, 1};
  p.SetTransform(m);
  return p;
}

void ExpectCorners(const GameFlashDrawRecord& r, const float (&want)[4][2], const std::string& what) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(r.corners[i][0], want[i][0], 1e-4f) << what << " corner " << i;
    EXPECT_NEAR(r.corners[i][1], want[i][1], 1e-4f) << what << " corner " << i;
  }
}

TEST(GameFlashDrawRecord, CornersGoThroughOwnThenParentMatrix) {
  struct Case {
    const char* what;
    GameFlashDrawParams own;
    bool has_parent;
    GameFlashDrawParams parent;
    float corners[4][2];
  };
  GameFlashDrawParams scaled_parent = Params(1, 0, 0, 1, 100, 0);
  scaled_parent.flags = kGameFlashDrawScaleOverride;
  scaled_parent.scale[0] = 2.0f, scaled_parent.scale[1] = 3.0f;
  GameFlashDrawParams offset_parent;
  offset_parent.flags = kGameFlashDrawPositionOffset;
  offset_parent.offset[0] = -5.0f, offset_parent.offset[1] = 7.0f;
  GameFlashDrawParams rotating_parent;
  rotating_parent.flags = kGameFlashDrawRotationOverride;
  // A quarter turn for row vectors: (x, y) -> (-y, x).
  rotating_parent.rotation.m[0][0] = 0, rotating_parent.rotation.m[0][1] = 1;
  rotating_parent.rotation.m[1][0] = -1, rotating_parent.rotation.m[1][1] = 0;
  const Case cases[] = {
      {"identity", GameFlashDrawParams(), false, {}, {{10, 20}, {110, 20}, {10, 70}, {110, 70}}},
      {"own translation", Params(1, 0, 0, 1, 5, -5), false, {}, {{15, 15}, {115, 15}, {15, 65}, {115, 65}}},
      // Own scale 2, then the parent moves by (100, 0) and scales by 0.5: nesting order matters.
      {"own scale, parent scale and move", Params(2, 0, 0, 2, 0, 0), true, Params(0.5f, 0, 0, 0.5f, 100, 0),
       {{110, 20}, {210, 20}, {110, 70}, {210, 70}}},
      // A shear stays a parallelogram: corner 3 = 1 + 2 - 0.
      {"own shear", Params(1, 0, 1, 1, 0, 0), false, {}, {{30, 20}, {130, 20}, {80, 70}, {180, 70}}},
      {"parent scale override", GameFlashDrawParams(), true, scaled_parent,
       {{120, 60}, {320, 60}, {120, 210}, {320, 210}}},
      {"parent position offset", GameFlashDrawParams(), true, offset_parent, {{5, 27}, {105, 27}, {5, 77}, {105, 77}}},
      // About (x0 + h, y0 + k) with h = 50, k = 25: corner 0 (10, 20) -> (-40, -5) -> (5, -40) -> (55, -15).
      {"parent rotation override", GameFlashDrawParams(), true, rotating_parent,
       {{55, -15}, {55, 85}, {5, -15}, {5, 85}}},
  };
  for (const Case& c : cases) {
    GameFlashDrawRecord r = Quad();
    ComposeDrawRecord(&r, c.own, c.has_parent ? &c.parent : nullptr);
    ExpectCorners(r, c.corners, c.what);
  }

  // A quad centred on the origin turns about the origin.
  GameFlashDrawRecord centred;
  const float square[4][2] = {{-10, -10}, {10, -10}, {-10, 10}, {10, 10}};
  for (int i = 0; i < 4; ++i) centred.corners[i][0] = square[i][0], centred.corners[i][1] = square[i][1];
  ComposeDrawRecord(&centred, GameFlashDrawParams(), &rotating_parent);
  const float turned[4][2] = {{10, -10}, {10, 10}, {-10, -10}, {-10, 10}};
  ExpectCorners(centred, turned, "centred");
}

TEST(GameFlashDrawRecord, ColourTermsMultiplyAddAndClamp) {
  struct Case {
    const char* what;
    float quad_multiply;  // the shape's colour term (byte / 255 x 2)
    float own[8];
    bool has_parent;
    float parent[8];
    uint32_t parent_flags;
    float override_color;
    float multiply, add;  // red channel after composing
  };
  const Case cases[] = {
      {"identity", 1.0f, {1, 1, 1, 1, 0, 0, 0, 0}, false, {}, 0, 1, 1.0f, 0.0f},
      {"own multiply", 1.0f, {0.5f, 1, 1, 1, 0, 0, 0, 0}, false, {}, 0, 1, 0.5f, 0.0f},
      {"own add", 1.0f, {1, 1, 1, 1, 0.25f, 0, 0, 0}, false, {}, 0, 1, 1.0f, 0.25f},
      // The quad's x2 colour saturates at 2 before the parent halves it.
      {"x2 clamp first", 2.0f, {1.5f, 1, 1, 1, 0, 0, 0, 0}, true, {0.5f, 1, 1, 1, 0, 0, 0, 0}, 0, 1, 1.0f, 0.0f},
      {"add clamps to 1", 1.0f, {1, 1, 1, 1, 0.75f, 0, 0, 0}, true, {1, 1, 1, 1, 0.5f, 0, 0, 0}, 0, 1, 1.0f, 1.0f},
      {"negative multiply to 0", 1.0f, {-1, 1, 1, 1, -0.5f, 0, 0, 0}, false, {}, 0, 1, 0.0f, 0.0f},
      {"nested multiplies", 1.0f, {0.5f, 1, 1, 1, 0.1f, 0, 0, 0}, true, {0.5f, 1, 1, 1, 0.2f, 0, 0, 0}, 0, 1, 0.25f,
       0.3f},
      // The override colour scales both terms.
      {"colour override", 1.0f, {1, 1, 1, 1, 0.5f, 0, 0, 0}, true, {1, 1, 1, 1, 0, 0, 0, 0},
       kGameFlashDrawColorOverride, 0.5f, 0.5f, 0.25f},
      {"override without its bit", 1.0f, {1, 1, 1, 1, 0.5f, 0, 0, 0}, true, {1, 1, 1, 1, 0, 0, 0, 0}, 0, 0.5f, 1.0f,
       0.5f},
  };
  for (const Case& c : cases) {
    GameFlashDrawRecord r = Quad();
    for (float& m : r.color_multiply) m = c.quad_multiply;
    GameFlashDrawParams own, parent;
    own.SetColorTransform(c.own);
    parent.SetColorTransform(c.parent);
    parent.flags = c.parent_flags;
    for (float& o : parent.color_override) o = c.override_color;
    ComposeDrawRecord(&r, own, c.has_parent ? &parent : nullptr);
    EXPECT_FLOAT_EQ(r.color_multiply[0], c.multiply) << c.what;
    EXPECT_FLOAT_EQ(r.color_add[0], c.add) << c.what;
  }
}

TEST(GameFlashDrawRecord, ParentOverridesReplaceTextureAndRectangle) {
  auto* own_texture = reinterpret_cast<Kt2Texture*>(0x10);
  auto* image = reinterpret_cast<Kt2Texture*>(0x20);
  struct Case {
    const char* what;
    uint32_t flags;
    int32_t kind, index;
    Kt2Texture* texture;
    float rect0;
  };
  const Case cases[] = {
      {"no override", 0, -1, 0, own_texture, 0.0f},
      {"rectangle", kGameFlashDrawTexRectOverride, -1, 0, own_texture, 0.25f},
      {"image", kGameFlashDrawTextureOverride, -1, 0, image, 0.0f},
      // Without screen textures (the default services) the record keeps its own.
      {"missing screen texture", kGameFlashDrawTextureSource, 3, 0, own_texture, 0.0f},
      {"unknown kind", kGameFlashDrawTextureSource, 7, 0, own_texture, 0.0f},
  };
  for (const Case& c : cases) {
    GameFlashDrawRecord r = Quad();
    r.texture = own_texture;
    r.flags = kGameFlashDrawIsMask;
    GameFlashDrawParams parent;
    parent.flags = c.flags | kGameFlashDrawUnderMask;
    parent.image = image;
    parent.texture_kind = c.kind;
    parent.texture_index = c.index;
    parent.tex_rect[0] = 0.25f;
    ComposeDrawRecord(&r, GameFlashDrawParams(), &parent);
    EXPECT_EQ(r.texture, c.texture) << c.what;
    EXPECT_EQ(r.tex_rect[0], c.rect0) << c.what;
    EXPECT_EQ(r.flags, c.flags | kGameFlashDrawUnderMask | kGameFlashDrawIsMask) << c.what;  // parent flags join
  }
}

}  // namespace
