// The built-in shaders drawing on lavapipe: one table of small draws through
// KtEnv and the draw executor, each picture compared with its golden PNG
// (builtin_<case>.png) and, where the value is easy to work out by hand, a few
// pixels checked exactly, so that a wrong golden cannot pass unnoticed.
// Every vertex-shader family (n / l / v2n positions, c / z / mm extras, the
// named specials) and every pixel-shader encoding, source and special is
// drawn at least once. Skipped when no Vulkan device starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/draw_execution.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/render_target.h"
#include "graphics/vertex_declaration.h"
#include "kernel/dynamic_packet.h"
#include "kernel/module.h"
#include "platform/gpu/gpu_context.h"
#include "resource/builtin_shader.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"
#include "resource/shader_parameter_manager.h"
#include "resource/texture.h"
#include "srd_test_support.h"
#include "support/golden_image.h"
#include "support/pixel_grid.h"
#include "support/render_engine.h"
#include "support/render_frame.h"
#include "writers/srd_texture_writer.h"
#include "writers/srd_writer.h"

namespace {

constexpr uint32_t kSize = 32;
using Bytes = std::vector<uint8_t>;
using q7test::Rgba;
using q7test::Unorm;

// Vertex elements, packed in this order: usage, usage index, float count.
struct Element {
  int32_t usage;
  int32_t index;
  int32_t floats;
};

// The textures every case may use (made once).
enum TextureId : int32_t {
  kNoTexture = -1,
  kChecker,        // 8x8, 4x4-texel squares: orange / teal
  kGradient,       // 16x16: red grows right, green down, blue 128, alpha falls right
  kPremultiplied,  // 4x4: rows red, green, blue, white, times alpha 63, 127, 191, 255 by column
  kYuv,            // 4x1: limited-range luma / Cr / Cb of white, red, green, blue
  kGlyphX8,        // 16x16 "+" of 4x4 blocks, coverage in alpha (rgb 0)
  kGlyphBc1,       // the same glyph in BC1, coverage in green
  kGlyphBc4,       // the same glyph in BC4, coverage in red
  kBump,           // 8x8 normal map: green and alpha tilt the normal left / right, up / down
  kWhite,          // 4x4 opaque white
  kCube,           // 6 faces of 4x4: +x red, -x cyan, +y green, -y magenta, +z blue, -z yellow
  kTextureCount,
};

struct Scene;
using Setup = void (*)(Scene& s);
using Check = void (*)(const Bytes& pixels);

struct Case {
  const char* name;
  int32_t vs;
  int32_t ps;
  Setup setup;
  Check check;  // null: the golden alone
};

// Within one step of rounding in each channel.
constexpr q7test::PixelGrid kPixels{kSize};

constexpr Rgba kClear{32, 32, 32, 255};

// What a case's setup fills in: the vertex layout and data, the primitive,
// constants and textures (through the environment's render state).
struct Scene {
  KtEnv* env = nullptr;
  Kt2Texture* const* textures = nullptr;
  std::vector<Element> elements;
  std::vector<float> vertices;
  int32_t primitive = 5;  // triangle strip

  int32_t Index(const char* name) { return KtShaderParameterManager::GetInstance()->GetIndex(name); }
  void Float(const char* name, float x) { env->current_state()->SetConstantFloat(Index(name), x); }
  void Float2(const char* name, float x, float y) { env->current_state()->SetConstantFloat2(Index(name), x, y); }
  void Float3(const char* name, float x, float y, float z) {
    env->current_state()->SetConstantFloat3(Index(name), x, y, z);
  }
  void Float4(const char* name, float x, float y, float z, float w) {
    env->current_state()->SetConstantFloat4(Index(name), x, y, z, w);
  }
  void Matrix(const char* name, const KtMatrix& m) { env->current_state()->SetConstantMatrix(Index(name), m); }
  // `linear` filtering, else point; clamped addressing.
  void Texture(int32_t slot, TextureId id, bool linear = false) {
    env->SetTexture(slot, textures[id]);
    env->SetTextureFilter(slot, linear ? 1 : 0);
    env->SetTextureAddress(slot, 2);
  }
  void Layout(std::initializer_list<Element> list) { elements = list; }
  void Vertex(std::initializer_list<float> floats) { vertices.insert(vertices.end(), floats); }
  // A strip quad from (x0, y0) to (x1, y1) at depth z, w 1; `extra` appends
  // the other elements of corner (u, v) (0 or 1 each: left/right, top/bottom).
  void Quad(float x0, float y0, float x1, float y1, float z, void (*extra)(Scene&, int u, int v)) {
    for (int corner = 0; corner < 4; ++corner) {
      const int u = corner & 1, v = corner >> 1;
      Vertex({u ? x1 : x0, v ? y1 : y0, z, 1.0f});
      if (extra != nullptr) extra(*this, u, v);
    }
  }
};

KtMatrix Identity() {
  KtMatrix m{};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  return m;
}

// Row vectors: scale, a turn of 30 degrees and a move right and up (row 3).
KtMatrix Turned() {
  KtMatrix m{};
  const float c = std::cos(0.5235988f) * 0.6f, s = std::sin(0.5235988f) * 0.6f;
  m.m[0][0] = c, m.m[0][1] = s;
  m.m[1][0] = -s, m.m[1][1] = c;
  m.m[2][2] = 1.0f;
  m.m[3][0] = 0.25f, m.m[3][1] = 0.25f, m.m[3][3] = 1.0f;
  return m;
}

// Corner colours of a quad: red top left, green top right, blue bottom left, white bottom right.
void CornerColor(Scene& s, int u, int v) {
  static const float kColors[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
  const float* c = kColors[v * 2 + u];
  s.Vertex({c[0], c[1], c[2], c[3]});
}
void CornerUv(Scene& s, int u, int v) { s.Vertex({float(u), float(v)}); }
void CornerColorUv(Scene& s, int u, int v) {
  CornerColor(s, u, v);
  CornerUv(s, u, v);
}

constexpr Element kPos{kKt2DeclUsagePosition, 0, 4};
constexpr Element kColor{kKt2DeclUsageColor, 0, 4};
constexpr Element kUv0{kKt2DeclUsageTexcoord, 0, 2};
constexpr Element kUv1{kKt2DeclUsageTexcoord, 1, 2};
constexpr Element kNormal3{kKt2DeclUsageNormal, 0, 3};
constexpr Element kNormal4{kKt2DeclUsageNormal, 0, 4};
constexpr Element kTangent{kKt2DeclUsageTangent, 0, 3};
constexpr Element kPsize{kKt2DeclUsagePsize, 0, 1};

// Point list: five points of sizes and depths in a row; colours red to blue.
void Points(Scene& s, bool with_color, float z_of_point(int i)) {
  s.primitive = 1;
  for (int i = 0; i < 5; ++i) {
    const float x = -0.8f + 0.4f * float(i);
    s.Vertex({x, 0.0f, z_of_point(i), 1.0f});
    if (with_color) s.Vertex({1.0f - 0.25f * float(i), 0.25f, 0.25f * float(i), 1.0f});
    s.Vertex({8.0f});
  }
}

// The glyph quad in virtual-screen pixels (a 64 x 64 screen: the target's
// 32 pixels are half a virtual pixel each) with texel coordinates 0..16.
void GlyphQuad(Scene& s, bool with_color) {
  s.Float4("_kt_system_virtual_screen_param", 64, 64, 1.0f / 64, 1.0f / 64);
  s.Float("_kt_position_z", 0.5f);
  s.Float2("_kt_size", 16, 16);
  for (int corner = 0; corner < 4; ++corner) {
    const int u = corner & 1, v = corner >> 1;
    s.Vertex({u ? 56.0f : 8.0f, v ? 56.0f : 8.0f, 0.0f, 1.0f});
    if (with_color) s.Vertex({1.0f, 0.75f, 0.25f, 0.8f});
    s.Vertex({u ? 16.0f : 0.0f, v ? 16.0f : 0.0f});
  }
}

const Case kCases[] = {
    // --- n positions: the input position unchanged.
    {"n_p_white", 0, 28,
     [](Scene& s) {
       s.Layout({kPos});
       s.Quad(-0.5f, 0.5f, 0.5f, -0.5f, 0.5f, nullptr);
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 16, 16, {255, 255, 255, 255}, 0));
       EXPECT_TRUE(kPixels.Near(p, 2, 2, kClear, 0));
     }},
    {"n_pc_colour", 1, 0,
     [](Scene& s) {
       s.Layout({kPos, kColor});
       s.Quad(-1, 1, 1, -1, 0.5f, CornerColor);
     },
     [](const Bytes& p) {
       // Top left is red, bottom right white: y up in device coordinates.
       EXPECT_TRUE(kPixels.Near(p, 0, 0, {247, 0, 8, 255}, 8));
       EXPECT_TRUE(kPixels.Near(p, 31, 31, {255, 255, 255, 255}, 16));
     }},
    {"n_pt_texture", 2, 1,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       s.Quad(-1, 1, 1, -1, 0.5f, CornerUv);
       s.Texture(0, kChecker);
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 4, 4, {255, 128, 0, 255}, 0));
       EXPECT_TRUE(kPixels.Near(p, 20, 4, {0, 128, 255, 255}, 0));
     }},
    {"n_pct_colour_times_texture", 3, 3,
     [](Scene& s) {
       s.Layout({kPos, kColor, kUv0});
       s.Quad(-1, 1, 1, -1, 0.5f, CornerColorUv);
       s.Texture(0, kGradient, true);
     },
     nullptr},
    // n_c: the colour is _kt_color; ps 10 multiplies the texture by _kt_color again.
    {"n_c_p_constant_colour", 4, 0,
     [](Scene& s) {
       s.Layout({kPos});
       s.Quad(-0.75f, 0.75f, 0.75f, -0.75f, 0.5f, nullptr);
       s.Float4("_kt_color", 0.25f, 0.5f, 1.0f, 1.0f);
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 16, 16, {64, 128, 255, 255}));
     }},
    {"n_c_pt_modulated_texture", 5, 10,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       s.Quad(-1, 1, 1, -1, 0.5f, CornerUv);
       s.Float4("_kt_color", 1.0f, 0.5f, 1.0f, 1.0f);
       s.Texture(0, kChecker);
     },
     [](const Bytes& p) {
       // (255, 128, 0) x (1, 0.5, 1) with the vertex shader's colour unused by ps 10.
       EXPECT_TRUE(kPixels.Near(p, 4, 4, {255, 64, 0, 255}));
     }},
    // z: the input z (2, outside the clip range) is replaced by _kt_position_z.
    {"n_z_pc_flat_depth", 6, 0,
     [](Scene& s) {
       s.Layout({kPos, kColor});
       s.Quad(-1, 1, 1, -1, 2.0f, CornerColor);
       s.Float("_kt_position_z", 0.5f);
     },
     [](const Bytes& p) { EXPECT_NE(kPixels.At(p, 16, 16), kClear); }},
    {"n_z_pt_divided_by_alpha", 7, 2,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       s.Quad(-1, 1, 1, -1, -1.0f, CornerUv);
       s.Float("_kt_position_z", 0.25f);
       s.Texture(0, kPremultiplied);
     },
     [](const Bytes& p) {
       // Column 0 of row 0: (255, 0, 0) x 63/255 stored, divided back by 63/255.
       EXPECT_TRUE(kPixels.Near(p, 2, 2, {255, 0, 0, 255}, 3));
       EXPECT_TRUE(kPixels.Near(p, 26, 26, {255, 255, 255, 255}, 0));
     }},
    {"n_z_pct_colour_times_divided", 8, 4,
     [](Scene& s) {
       s.Layout({kPos, kColor, kUv0});
       s.Quad(-1, 1, 1, -1, 3.0f, CornerColorUv);
       s.Float("_kt_position_z", 0.75f);
       s.Texture(0, kPremultiplied);
     },
     nullptr},
    {"n_cz_p_colour_modulated", 9, 9,
     [](Scene& s) {
       s.Layout({kPos});
       s.Quad(-0.5f, 1, 1, -0.5f, -2.0f, nullptr);
       s.Float("_kt_position_z", 0.5f);
       s.Float4("_kt_color", 0.5f, 1.0f, 0.25f, 1.0f);
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 28, 4, {128, 255, 64, 255}));
       EXPECT_TRUE(kPixels.Near(p, 4, 28, kClear, 0));
     }},
    {"n_cz_pt_modulated_divided", 10, 11,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       s.Quad(-1, 1, 1, -1, 5.0f, CornerUv);
       s.Float("_kt_position_z", 0.5f);
       s.Float4("_kt_color", 0.5f, 0.5f, 1.0f, 1.0f);
       s.Texture(0, kPremultiplied);
     },
     nullptr},
    // --- l positions: position x matrix, row vectors (translation in row 3).
    {"l_pc_turned", 11, 0,
     [](Scene& s) {
       s.Layout({kPos, kColor});
       s.Quad(-1, 1, 1, -1, 0.5f, CornerColor);
       s.Matrix("_kt_world_view_projection_matrix", Turned());
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 1, 30, kClear, 0));
       EXPECT_NE(kPixels.At(p, 21, 11), kClear);  // the moved centre (0.25, 0.25)
     }},
    {"l_pt_turned_texture", 12, 1,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       s.Quad(-1, 1, 1, -1, 0.5f, CornerUv);
       s.Matrix("_kt_world_view_projection_matrix", Turned());
       s.Texture(0, kChecker);
     },
     nullptr},
    {"l_pct_hdr_colour_times_texture", 13, 17,
     [](Scene& s) {
       s.Layout({kPos, kColor, kUv0});
       for (int corner = 0; corner < 4; ++corner) {
         const int u = corner & 1, v = corner >> 1;
         s.Vertex({u ? 1.0f : -1.0f, v ? -1.0f : 1.0f, 0.5f, 1.0f});
         s.Vertex({4.0f, 2.0f, 1.0f, 1.0f});
         s.Vertex({float(u), float(v)});
       }
       s.Matrix("_kt_world_view_projection_matrix", Identity());
       s.Texture(0, kWhite);
     },
     [](const Bytes& p) {
       // (4, 2, 1) x white: m = 4, (1, 0.5, 0.25, 0.0625).
       EXPECT_TRUE(kPixels.Near(p, 16, 16, {255, 128, 64, 16}));
     }},
    {"l_lc_p_hdr_constant", 14, 23,
     [](Scene& s) {
       s.Layout({kPos});
       s.Quad(-1, 1, 1, -1, 0.5f, nullptr);
       s.Matrix("_kt_world_view_projection_matrix", Turned());
       s.Float4("_kt_color", 0.1f, 0.05f, 0.0f, 1.0f);
     },
     [](const Bytes& p) {
       // Below 0.25 the divisor stays 0.25: (0.4, 0.2, 0, 1).
       EXPECT_TRUE(kPixels.Near(p, 21, 11, {102, 51, 0, 255}));
     }},
    {"l_lc_pt_hdr_modulated_texture", 15, 24,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       s.Quad(-1, 1, 1, -1, 0.5f, CornerUv);
       s.Matrix("_kt_world_view_projection_matrix", Identity());
       s.Float4("_kt_color", 8.0f, 2.0f, 1.0f, 0.5f);
       s.Texture(0, kGradient, true);
     },
     nullptr},
    {"l_lz_pc_hdr_colour", 16, 14,
     [](Scene& s) {
       s.Layout({kPos, kColor});
       for (int corner = 0; corner < 4; ++corner) {
         const int u = corner & 1, v = corner >> 1;
         s.Vertex({u ? 1.0f : -1.0f, v ? -1.0f : 1.0f, 9.0f, 1.0f});
         s.Vertex({2.0f, 1.0f, 0.5f, 0.5f});
       }
       s.Matrix("_kt_world_view_projection_matrix", Identity());
       s.Float("_kt_position_z", 0.5f);
     },
     [](const Bytes& p) {
       // (2, 1, 0.5): m = 2, (1, 0.5, 0.25, 0.125); the input alpha is dropped.
       EXPECT_TRUE(kPixels.Near(p, 16, 16, {255, 128, 64, 32}));
     }},
    {"l_lz_pt_hdr_texture", 17, 15,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       s.Quad(-1, 1, 1, -1, 0.5f, CornerUv);
       s.Matrix("_kt_world_view_projection_matrix", Turned());
       s.Float("_kt_position_z", 0.5f);
       s.Texture(0, kGradient);
     },
     nullptr},
    {"l_lz_pct_hdr_colour_times_divided", 18, 18,
     [](Scene& s) {
       s.Layout({kPos, kColor, kUv0});
       s.Quad(-1, 1, 1, -1, 0.5f, CornerColorUv);
       s.Matrix("_kt_world_view_projection_matrix", Identity());
       s.Float("_kt_position_z", 0.5f);
       s.Texture(0, kPremultiplied);
     },
     nullptr},
    {"l_lcz_p_colour", 19, 0,
     [](Scene& s) {
       s.Layout({kPos});
       s.Quad(-1, 1, 1, -1, 7.0f, nullptr);
       s.Matrix("_kt_world_view_projection_matrix", Turned());
       s.Float("_kt_position_z", 0.5f);
       s.Float4("_kt_color", 1.0f, 0.5f, 0.0f, 1.0f);
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 21, 11, {255, 128, 0, 255}));
     }},
    {"l_lcz_pt_hdr_modulated_divided", 20, 25,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       s.Quad(-1, 1, 1, -1, 0.5f, CornerUv);
       s.Matrix("_kt_world_view_projection_matrix", Identity());
       s.Float("_kt_position_z", 0.5f);
       s.Float4("_kt_color", 2.0f, 1.0f, 1.0f, 1.0f);
       s.Texture(0, kPremultiplied);
     },
     nullptr},
    {"l_p_perspective", 46, 28,
     [](Scene& s) {
       // w = 1 + z: the far edge of a tilted quad shrinks towards the centre.
       s.Layout({kPos});
       s.Vertex({-1, 1, 1, 1}), s.Vertex({1, 1, 1, 1}), s.Vertex({-1, -1, 0, 1}), s.Vertex({1, -1, 0, 1});
       KtMatrix m = Identity();
       m.m[2][3] = 1.0f;
       m.m[2][2] = 0.5f;
       s.Matrix("_kt_world_view_projection_matrix", m);
     },
     [](const Bytes& p) {
       // The far edge (w 2) is x -0.5..0.5 at y 0.5: row 8 of the target.
       EXPECT_TRUE(kPixels.Near(p, 1, 30, {255, 255, 255, 255}, 0));
       EXPECT_TRUE(kPixels.Near(p, 16, 6, kClear, 0));
       EXPECT_TRUE(kPixels.Near(p, 16, 10, {255, 255, 255, 255}, 0));
       EXPECT_TRUE(kPixels.Near(p, 1, 10, kClear, 0));
     }},
    {"l_pn_normal_colour", 47, 32,
     [](Scene& s) {
       s.Layout({kPos, kNormal3});
       for (int corner = 0; corner < 4; ++corner) {
         const int u = corner & 1, v = corner >> 1;
         s.Vertex({u ? 1.0f : -1.0f, v ? -1.0f : 1.0f, 0.5f, 1.0f});
         s.Vertex({u ? 1.0f : -1.0f, v ? -1.0f : 1.0f, 0.0f});
       }
       s.Matrix("local_matrix", Identity());
       // world_matrix turns x into y and y into -x.
       KtMatrix w{};
       w.m[0][1] = 1.0f, w.m[1][0] = -1.0f, w.m[2][2] = 1.0f, w.m[3][3] = 1.0f;
       s.Matrix("world_matrix", w);
     },
     [](const Bytes& p) {
       // The top-left normal (-1, 1, 0) turns into (-1, -1, 0), shown as (0, 0, 0.5) + 0.5 ... at the corner.
       EXPECT_TRUE(kPixels.Near(p, 0, 0, {8, 8, 128, 255}, 8));
     }},
    {"l_ptt_red_to_all", 48, 31,
     [](Scene& s) {
       s.Layout({kPos, kUv0, kUv1});
       for (int corner = 0; corner < 4; ++corner) {
         const int u = corner & 1, v = corner >> 1;
         s.Vertex({u ? 1.0f : -1.0f, v ? -1.0f : 1.0f, 0.5f, 1.0f});
         s.Vertex({float(u), float(v), float(1 - u), float(v)});
       }
       s.Matrix("local_matrix", Identity());
       s.Texture(0, kGradient);
     },
     [](const Bytes& p) {
       // d_n_t: the red of the gradient (at TEXCOORD0) in all four channels; red grows right.
       EXPECT_TRUE(kPixels.Near(p, 1, 16, {8, 8, 8, 8}, 0));
       EXPECT_TRUE(kPixels.Near(p, 30, 16, {248, 248, 248, 248}, 0));
     }},
    // The second coordinate mirrors the first: the glyph read at TEXCOORD1 shows mirrored.
    {"l_ptt_second_coordinate", 48, 35,
     [](Scene& s) {
       s.Layout({kPos, kUv0, kUv1});
       for (int corner = 0; corner < 4; ++corner) {
         const int u = corner & 1, v = corner >> 1;
         s.Vertex({u ? 1.0f : -1.0f, v ? -1.0f : 1.0f, 0.5f, 1.0f});
         s.Vertex({float(u), float(v), float(1 - u), float(v)});
       }
       s.Matrix("local_matrix", Identity());
       s.Float4("_kt_color", 1.0f, 1.0f, 1.0f, 1.0f);
       s.Texture(0, kGlyphX8);
     },
     [](const Bytes& p) {
       // The arm's missing fourth block is now on the left: texel column 0..3 of row 1 is empty.
       EXPECT_TRUE(kPixels.Near(p, 2, 10, kClear, 0));
       EXPECT_TRUE(kPixels.Near(p, 29, 10, {255, 255, 255, 255}, 0));
     }},
    {"l_ptn_texture_red", 49, 47,
     [](Scene& s) {
       s.Layout({kPos, kUv0, kNormal3});
       for (int corner = 0; corner < 4; ++corner) {
         const int u = corner & 1, v = corner >> 1;
         s.Vertex({u ? 1.0f : -1.0f, v ? -1.0f : 1.0f, 0.5f, 1.0f});
         s.Vertex({float(u), float(v), 0, 0, 1});
       }
       s.Matrix("local_matrix", Turned());
       s.Matrix("world_matrix", Identity());
       s.Texture(0, kGradient);
     },
     nullptr},
    // Normal map: tangent x, normal z; the map tilts the normal; light along +z then x.
    {"l_ptnt_pttnt_bump", 51, 29,
     [](Scene& s) {
       s.Layout({kPos, kUv0, kNormal3, kTangent});
       for (int corner = 0; corner < 4; ++corner) {
         const int u = corner & 1, v = corner >> 1;
         s.Vertex({u ? 1.0f : -1.0f, v ? -1.0f : 1.0f, 0.5f, 1.0f});
         s.Vertex({float(u), float(v), 0, 0, 1, 1, 0, 0});
       }
       s.Matrix("local_matrix", Identity());
       s.Matrix("world_matrix", Identity());
       s.Float3("light_dir", 0.6f, 0.0f, 0.8f);
       s.Texture(0, kWhite);
       s.Texture(1, kBump);
     },
     [](const Bytes& p) {
       // Pixel (29, 13) shows texel (7, 3) of the map: green 190, alpha 118. With T = x, B = T x N = -y
       // and N = z, n = (x, -y, z) is already of unit length; light = 0.6 x + 0.8 z on white.
       const float x = 2.0f * 190 / 255 - 1, y = 2.0f * 118 / 255 - 1;
       const uint8_t light = Unorm(0.6f * x + 0.8f * std::sqrt(1 - x * x - y * y));
       EXPECT_TRUE(kPixels.Near(p, 29, 13, {light, light, light, 255}));
     }},
    {"l_pcttnt_bump_colour", 55, 30,
     [](Scene& s) {
       s.Layout({kPos, kColor, kUv0, kUv1, kNormal3, kTangent});
       for (int corner = 0; corner < 4; ++corner) {
         const int u = corner & 1, v = corner >> 1;
         s.Vertex({u ? 1.0f : -1.0f, v ? -1.0f : 1.0f, 0.5f, 1.0f});
         CornerColor(s, u, v);
         s.Vertex({float(u), float(v), float(u), float(v), 0, 0, 1, 1, 0, 0});
       }
       s.Matrix("local_matrix", Identity());
       s.Matrix("world_matrix", Identity());
       s.Float3("light_dir", 0.0f, 0.0f, 1.0f);
       s.Texture(0, kChecker);
       s.Texture(1, kBump);
     },
     nullptr},
    // --- v2n positions: virtual-screen pixels (640 x 480, y down).
    {"v2n_pc_half_screen", 22, 0,
     [](Scene& s) {
       s.Layout({kPos, kColor});
       s.Quad(160, 120, 480, 360, 0.5f, CornerColor);
       s.Float4("_kt_system_virtual_screen_param", 640, 480, 1.0f / 640, 1.0f / 480);
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 7, 7, kClear, 0));
       EXPECT_TRUE(kPixels.Near(p, 8, 8, {247, 0, 8, 255}, 16));  // red: the first vertex is at the top left
       EXPECT_TRUE(kPixels.Near(p, 24, 24, kClear, 0));
     }},
    {"v2n_pct_colour_times_texture", 24, 3,
     [](Scene& s) {
       s.Layout({kPos, kColor, kUv0});
       s.Quad(0, 0, 640, 480, 0.5f, CornerColorUv);
       s.Float4("_kt_system_virtual_screen_param", 640, 480, 1.0f / 640, 1.0f / 480);
       s.Texture(0, kChecker);
     },
     nullptr},
    {"v2n_c_pt_alpha_channel", 26, 50,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       s.Quad(0, 0, 640, 480, 0.5f, CornerUv);
       s.Float4("_kt_system_virtual_screen_param", 640, 480, 1.0f / 640, 1.0f / 480);
       s.Float4("_kt_color", 1, 0, 0, 1);
       s.Texture(0, kGradient);
     },
     [](const Bytes& p) {
       // Alpha falls to the right: 255 - 16 x column.
       EXPECT_TRUE(kPixels.Near(p, 0, 16, {255, 255, 255, 255}, 0));
       EXPECT_TRUE(kPixels.Near(p, 31, 16, {15, 15, 15, 255}, 0));
     }},
    {"v2n_n_pt_green_channel", 23, 48,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       s.Quad(0, 0, 640, 480, 0.5f, CornerUv);
       s.Float4("_kt_system_virtual_screen_param", 640, 480, 1.0f / 640, 1.0f / 480);
       s.Texture(0, kGradient);
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 16, 0, {8, 8, 8, 255}, 0));
       EXPECT_TRUE(kPixels.Near(p, 16, 31, {248, 248, 248, 255}, 0));
     }},
    {"v2n_pt_hdr_divided", 23, 16,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       s.Quad(0, 0, 640, 480, 0.5f, CornerUv);
       s.Float4("_kt_system_virtual_screen_param", 640, 480, 1.0f / 640, 1.0f / 480);
       s.Texture(0, kPremultiplied);
     },
     [](const Bytes& p) {
       // Divided back to (1, 0, 0) etc.: m = 1, alpha 0.25.
       EXPECT_TRUE(kPixels.Near(p, 2, 2, {255, 0, 0, 64}, 3));
       EXPECT_TRUE(kPixels.Near(p, 28, 28, {255, 255, 255, 64}, 0));
     }},
    {"v2n_z_pt_blue_channel", 28, 49,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       s.Quad(0, 0, 640, 480, -4.0f, CornerUv);
       s.Float4("_kt_system_virtual_screen_param", 640, 480, 1.0f / 640, 1.0f / 480);
       s.Float("_kt_position_z", 0.5f);
       s.Texture(0, kChecker);
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 4, 4, {0, 0, 0, 255}, 0));
       EXPECT_TRUE(kPixels.Near(p, 20, 4, {255, 255, 255, 255}, 0));
     }},
    {"v2n_cz_p_constant", 30, 0,
     [](Scene& s) {
       s.Layout({kPos});
       s.Quad(320, 0, 640, 240, 9.0f, nullptr);
       s.Float4("_kt_system_virtual_screen_param", 640, 480, 1.0f / 640, 1.0f / 480);
       s.Float("_kt_position_z", 0.5f);
       s.Float4("_kt_color", 0, 1, 0.5f, 1);
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 24, 8, {0, 255, 128, 255}));
       EXPECT_TRUE(kPixels.Near(p, 8, 24, kClear, 0));
     }},
    // --- mm: point lists; the size is written as KT_S_POINT_SIZE.
    {"n_mm_pcs_points", 33, 0,
     [](Scene& s) {
       s.Layout({kPos, kColor, kPsize});
       Points(s, true, [](int) { return 0.5f; });
       s.Float("_kt_size_min", 1.0f);
       s.Float("_kt_size_max", 64.0f);
     },
     nullptr},
    {"n_czmm_ps_points_colour", 36, 0,
     [](Scene& s) {
       s.Layout({kPos, kPsize});
       Points(s, false, [](int i) { return 0.1f * float(i + 1); });
       s.Float("_kt_position_z", 0.5f);
       s.Float("_kt_size_min", 1.0f);
       s.Float("_kt_size_max", 64.0f);
       s.Float4("_kt_color", 1, 1, 0, 1);
     },
     nullptr},
    {"l_lmm_pcs_points", 37, 0,
     [](Scene& s) {
       s.Layout({kPos, kColor, kPsize});
       Points(s, true, [](int i) { return 0.2f * float(i + 1); });
       s.Matrix("_kt_world_view_projection_matrix", Identity());
       s.Float("_kt_size_min", 2.0f);
       s.Float("_kt_size_max", 16.0f);
     },
     nullptr},
    {"v2n_zmm_pcs_points", 44, 0,
     [](Scene& s) {
       s.Layout({kPos, kColor, kPsize});
       s.primitive = 1;
       for (int i = 0; i < 4; ++i) {
         s.Vertex({8.0f + 16.0f * float(i), 32.0f - 8.0f * float(i), 0.0f, 1.0f});
         s.Vertex({1, 1, 1, 1});
         s.Vertex({4.0f});
       }
       s.Float4("_kt_system_virtual_screen_param", 64, 64, 1.0f / 64, 1.0f / 64);
       s.Float("_kt_position_z", 0.5f);
       s.Float("_kt_size_min", 1.0f);
       s.Float("_kt_size_max", 64.0f);
     },
     [](const Bytes& p) {
       // The first point is at virtual (8, 32): target pixel (4, 16).
       EXPECT_TRUE(kPixels.Near(p, 4, 16, {255, 255, 255, 255}, 0));
     }},
    // Point-sprite sources: the sprite coordinate runs 0..1 across each point from its top left.
    {"v2n_mm_points_sprite_sources", 42, 7,
     [](Scene& s) {
       s.Layout({kPos, kColor, kPsize});
       s.primitive = 1;
       for (int i = 0; i < 4; ++i) {
         s.Vertex({8.0f + 16.0f * float(i), 32.0f, 0.5f, 1.0f});
         s.Vertex({1, 1, 1, 1});
         s.Vertex({4.0f});
       }
       s.Float4("_kt_system_virtual_screen_param", 64, 64, 1.0f / 64, 1.0f / 64);
       s.Float("_kt_size_min", 1.0f);
       s.Float("_kt_size_max", 64.0f);
       s.Texture(0, kChecker);
     },
     [](const Bytes& p) {
       // The first sprite covers pixels 0..7 by 12..19: the checker's four squares.
       EXPECT_TRUE(kPixels.Near(p, 1, 13, {255, 128, 0, 255}, 0));
       EXPECT_TRUE(kPixels.Near(p, 6, 13, {0, 128, 255, 255}, 0));
       EXPECT_TRUE(kPixels.Near(p, 1, 18, {0, 128, 255, 255}, 0));
       EXPECT_TRUE(kPixels.Near(p, 6, 18, {255, 128, 0, 255}, 0));
     }},
    {"n_mm_ps_sprites", 32, 5,
     [](Scene& s) {
       s.Layout({kPos, kPsize});
       Points(s, false, [](int i) { return 0.25f + 0.125f * float(i); });
       s.Float("_kt_size_min", 4.0f);
       s.Float("_kt_size_max", 24.0f);
       s.Texture(0, kGradient);
     },
     nullptr},
    {"n_cmm_ps_sprites_colour_times_divided", 34, 8,
     [](Scene& s) {
       s.Layout({kPos, kPsize});
       Points(s, false, [](int) { return 0.5f; });
       s.Float("_kt_size_min", 1.0f);
       s.Float("_kt_size_max", 64.0f);
       s.Float4("_kt_color", 1.0f, 0.5f, 1.0f, 1.0f);
       s.Texture(0, kPremultiplied);
     },
     nullptr},
    {"v2n_czmm_ps_sprites_hdr_modulated", 45, 26,
     [](Scene& s) {
       s.Layout({kPos, kPsize});
       s.primitive = 1;
       for (int i = 0; i < 3; ++i) {
         s.Vertex({12.0f + 20.0f * float(i), 32.0f, 0.0f, 1.0f});
         s.Vertex({6.0f});
       }
       s.Float4("_kt_system_virtual_screen_param", 64, 64, 1.0f / 64, 1.0f / 64);
       s.Float("_kt_position_z", 0.75f);
       s.Float("_kt_size_min", 1.0f);
       s.Float("_kt_size_max", 64.0f);
       s.Float4("_kt_color", 4.0f, 1.0f, 0.5f, 1.0f);
       s.Texture(0, kChecker);
     },
     [](const Bytes& p) {
       // Size 6 / 0.75 = 8. Orange x (4, 1, 0.5) = (4, 0.5, 0): m = 4, (1, 0.125, 0, 0.0625).
       EXPECT_TRUE(kPixels.Near(p, 3, 13, {255, 32, 0, 16}));
     }},
    {"v2n_mm_ps_sprites_divided", 41, 6,
     [](Scene& s) {
       s.Layout({kPos, kPsize});
       s.primitive = 1;
       for (int i = 0; i < 2; ++i) {
         s.Vertex({16.0f + 32.0f * float(i), 32.0f, 0.5f + 0.5f * float(i), 1.0f});
         s.Vertex({12.0f});
       }
       s.Float4("_kt_system_virtual_screen_param", 64, 64, 1.0f / 64, 1.0f / 64);
       s.Float("_kt_size_min", 1.0f);
       s.Float("_kt_size_max", 64.0f);
       s.Texture(0, kPremultiplied);
     },
     [](const Bytes& p) {
       // Sizes 24 and 12; each sprite shows the four rows, divided back to full colour.
       EXPECT_TRUE(kPixels.Near(p, 8, 6, {255, 0, 0, 255}, 3));
       EXPECT_TRUE(kPixels.Near(p, 8, 25, {255, 255, 255, 255}, 0));
       EXPECT_TRUE(kPixels.Near(p, 16, 3, kClear, 0));
     }},
    // --- the named vertex shaders.
    {"light_full_viewport", 56, 1,
     [](Scene& s) {
       s.Layout({kPos});
       s.Quad(-1, 1, 1, -1, 0.5f, nullptr);
       s.Float4("_kt_system_viewport_param", 0.5f, 0.5f, 0.25f, 0.25f);
       s.Texture(0, kGradient);
     },
     [](const Bytes& p) {
       // The middle half of the gradient: texels 4..11 across the target.
       EXPECT_TRUE(kPixels.Near(p, 0, 0, {72, 72, 128, 191}, 0));
       EXPECT_TRUE(kPixels.Near(p, 31, 31, {184, 184, 128, 79}, 0));
     }},
    {"light_volume_divided", 57, 1,
     [](Scene& s) {
       s.Layout({kPos});
       s.Quad(-1, 1, 1, -1, 0.5f, nullptr);
       KtMatrix m = Identity();
       m.m[3][3] = 2.0f;  // w = 2: the quad halves after the divide
       s.Matrix("_kt_world_view_projection_matrix", m);
       s.Float4("_kt_system_viewport_param", 1, 1, 0, 0);
       s.Texture(0, kGradient);
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 4, 4, kClear, 0));
       // Screen-space coordinates: the quad's top left shows texel (4, 4).
       EXPECT_TRUE(kPixels.Near(p, 8, 8, {72, 72, 128, 191}, 0));
     }},
    {"debug_model_sc_shade", 58, 0,
     [](Scene& s) {
       s.Layout({kPos, kColor, kNormal3});
       for (int corner = 0; corner < 4; ++corner) {
         const int u = corner & 1, v = corner >> 1;
         s.Vertex({u ? 1.0f : -1.0f, v ? -1.0f : 1.0f, 0.5f, 1.0f});
         s.Vertex({1, 0.5f, 0.25f, 1});
         // Left: the normal faces the viewer (shade 1); right: sideways (the lowest).
         s.Vertex({u ? 1.0f : 0.0f, 0.0f, u ? 0.0f : -1.0f});
       }
       s.Matrix("_kt_world_view_projection_matrix", Identity());
       s.Matrix("_kt_world_view_matrix", Identity());
       s.Float("_kt_light_lowest", 0.25f);
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 0, 16, {251, 126, 63, 251}, 4));
       EXPECT_TRUE(kPixels.Near(p, 31, 16, {64, 32, 16, 64}, 4));
     }},
    {"debug_model_uc_shade", 59, 0,
     [](Scene& s) {
       s.Layout({kPos, kNormal3});
       for (int corner = 0; corner < 4; ++corner) {
         const int u = corner & 1, v = corner >> 1;
         s.Vertex({u ? 1.0f : -1.0f, v ? -1.0f : 1.0f, 0.5f, 1.0f});
         s.Vertex({0.0f, v ? 1.0f : 0.0f, v ? 0.0f : 1.0f});
       }
       s.Matrix("_kt_world_view_projection_matrix", Turned());
       // The view turns y into z: the bottom normal (0, 1, 0) faces the viewer.
       KtMatrix view{};
       view.m[0][0] = 1.0f, view.m[1][2] = 1.0f, view.m[2][1] = 1.0f, view.m[3][3] = 1.0f;
       s.Matrix("_kt_world_view_matrix", view);
       s.Float("_kt_light_lowest", 0.125f);
       s.Float4("_kt_color", 0.5f, 1.0f, 1.0f, 1.0f);
     },
     nullptr},
    // Fonts: a "+" glyph of 4x4-texel blocks, in each texture format.
    {"font_x8", 60, 34,
     [](Scene& s) {
       s.Layout({kPos, kColor, kUv0});
       GlyphQuad(s, true);
       s.Texture(0, kGlyphX8);
     },
     [](const Bytes& p) {
       // Covered: (colour rgb, 1 x colour alpha); uncovered: discarded.
       // Target pixel (13, 13) is texel (6, 6), in the glyph's middle block.
       EXPECT_TRUE(kPixels.Near(p, 13, 13, {255, 191, 64, 204}));
       EXPECT_TRUE(kPixels.Near(p, 6, 6, kClear, 0));
       EXPECT_TRUE(kPixels.Near(p, 19, 19, kClear, 0));
     }},
    {"debug_print_bc1", 60, 33,
     [](Scene& s) {
       s.Layout({kPos, kColor, kUv0});
       GlyphQuad(s, true);
       s.Texture(0, kGlyphBc1);
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 13, 13, {255, 191, 64, 204}));
     }},
    {"font_bc1", 60, 38,
     [](Scene& s) {
       s.Layout({kPos, kColor, kUv0});
       GlyphQuad(s, true);
       s.Texture(0, kGlyphBc1);
     },
     nullptr},
    {"font_bc4", 60, 42,
     [](Scene& s) {
       s.Layout({kPos, kColor, kUv0});
       GlyphQuad(s, true);
       s.Texture(0, kGlyphBc4);
     },
     nullptr},
    {"font_one_x8_offset", 61, 35,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       GlyphQuad(s, false);
       s.Float2("_kt_offset", 0.25f, 0.0f);  // the glyph moves right by a block
       s.Float4("_kt_color", 0.25f, 1.0f, 0.5f, 0.5f);
       s.Texture(0, kGlyphX8);
     },
     [](const Bytes& p) {
       // The middle block shows one block (6 pixels) to the right.
       EXPECT_TRUE(kPixels.Near(p, 19, 13, {64, 255, 128, 128}));
       EXPECT_TRUE(kPixels.Near(p, 13, 4, kClear, 0));  // the top arm has moved off this pixel
     }},
    {"font_one_bc4", 61, 43,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       GlyphQuad(s, false);
       s.Float2("_kt_offset", 0.0f, 0.0f);
       s.Float4("_kt_color", 1.0f, 1.0f, 1.0f, 1.0f);
       s.Texture(0, kGlyphBc4);
     },
     nullptr},
    {"font_one_bc1", 61, 39,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       GlyphQuad(s, false);
       s.Float2("_kt_offset", 0.0f, -0.25f);
       s.Float4("_kt_color", 1.0f, 0.25f, 0.25f, 1.0f);
       s.Texture(0, kGlyphBc1);
     },
     nullptr},
    {"font_frame_x8", 62, 36,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       GlyphQuad(s, false);
       s.Float2("_kt_offset", 1.0f / 16, 1.0f / 16);
       s.Float4("_kt_color", 0.0f, 0.5f, 1.0f, 0.5f);
       s.Texture(0, kGlyphX8);
     },
     [](const Bytes& p) {
       // Inside the glyph every outline sample is covered: 1 - (1 - 0.5)^8.
       EXPECT_TRUE(kPixels.Near(p, 13, 13, {0, 128, 255, Unorm(1.0f - std::pow(0.5f, 8.0f))}));
       // Just right of the arm's end, texel (12.3, 6.3): the three samples to the left cover.
       EXPECT_TRUE(kPixels.Near(p, 22, 13, {0, 128, 255, Unorm(1.0f - std::pow(0.5f, 3.0f))}));
     }},
    {"font_frame_bc1", 62, 40,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       GlyphQuad(s, false);
       s.Float2("_kt_offset", 1.0f / 16, 1.0f / 16);
       s.Float4("_kt_color", 1.0f, 1.0f, 0.0f, 1.0f);
       s.Texture(0, kGlyphBc1);
     },
     nullptr},
    {"font_frame_bc4", 62, 44,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       GlyphQuad(s, false);
       s.Float2("_kt_offset", 2.0f / 16, 1.0f / 16);
       s.Float4("_kt_color", 1.0f, 0.5f, 0.0f, 0.75f);
       s.Texture(0, kGlyphBc4);
     },
     nullptr},
    {"font_frame_lite_x8", 63, 37,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       GlyphQuad(s, false);
       s.Float2("_kt_offset", 1.0f / 16, 1.0f / 16);
       s.Float4("_kt_color", 1.0f, 1.0f, 1.0f, 1.0f);
       s.Texture(0, kGlyphX8);
     },
     nullptr},
    {"font_frame_lite_bc1", 63, 41,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       GlyphQuad(s, false);
       s.Float2("_kt_offset", 1.0f / 16, 1.0f / 16);
       s.Float4("_kt_color", 0.5f, 1.0f, 0.5f, 1.0f);
       s.Texture(0, kGlyphBc1);
     },
     nullptr},
    {"font_frame_lite_bc4", 63, 45,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       GlyphQuad(s, false);
       s.Float2("_kt_offset", 1.0f / 16, 1.0f / 16);
       s.Float4("_kt_color", 1.0f, 0.5f, 1.0f, 1.0f);
       s.Texture(0, kGlyphBc4);
     },
     nullptr},
    {"movie_yuv", 64, 46,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       s.Quad(-1, 1, 1, -1, 0.5f, CornerUv);
       s.Texture(0, kYuv);
     },
     [](const Bytes& p) {
       // Each column of texels is one (luma, Cr, Cb) sample; the colour by the BT.601 limited-range formula.
       const float samples[4][3] = {{235, 128, 128}, {81, 240, 90}, {145, 34, 54}, {41, 110, 240}};
       for (int i = 0; i < 4; ++i) {
         const float y = (samples[i][0] - 16) / 255.0f, cr = (samples[i][1] - 128) / 255.0f,
                     cb = (samples[i][2] - 128) / 255.0f;
         const Rgba want{Unorm(1.1644f * y + 1.5960f * cr), Unorm(1.1644f * y - 0.3918f * cb - 0.8130f * cr),
                         Unorm(1.1644f * y + 2.0172f * cb), 255};
         EXPECT_TRUE(kPixels.Near(p, uint32_t(4 + 8 * i), 16, want)) << i;
       }
     }},
    // Cube maps: the direction sweeps from -x on the left to +x on the right, -y down.
    {"cubemap_all", 65, 51,
     [](Scene& s) {
       s.Layout({kPos, kNormal4});
       s.Float4("_kt_system_virtual_screen_param", 32, 32, 1.0f / 32, 1.0f / 32);
       for (int corner = 0; corner < 4; ++corner) {
         const int u = corner & 1, v = corner >> 1;
         s.Vertex({u ? 32.0f : 0.0f, v ? 32.0f : 0.0f, 0.5f, 1.0f});
         s.Vertex({u ? 3.0f : -3.0f, v ? -3.0f : 3.0f, 1.0f, 0.0f});
       }
       s.Texture(0, kCube);
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 16, 16, {0, 0, 255, 200}, 0));    // +z
       EXPECT_TRUE(kPixels.Near(p, 1, 16, {0, 255, 255, 80}, 0));    // -x
       EXPECT_TRUE(kPixels.Near(p, 30, 16, {255, 0, 0, 40}, 0));     // +x
       EXPECT_TRUE(kPixels.Near(p, 16, 1, {0, 255, 0, 120}, 0));     // +y at the top
       EXPECT_TRUE(kPixels.Near(p, 16, 30, {255, 0, 255, 160}, 0));  // -y
     }},
    {"cubemap_red", 65, 52,
     [](Scene& s) {
       s.Layout({kPos, kNormal4});
       s.Float4("_kt_system_virtual_screen_param", 32, 32, 1.0f / 32, 1.0f / 32);
       for (int corner = 0; corner < 4; ++corner) {
         const int u = corner & 1, v = corner >> 1;
         s.Vertex({u ? 32.0f : 0.0f, v ? 32.0f : 0.0f, 0.5f, 1.0f});
         s.Vertex({u ? 3.0f : -3.0f, v ? -3.0f : 3.0f, 1.0f, 0.0f});
       }
       s.Texture(0, kCube);
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 30, 16, {255, 255, 255, 255}, 0));
     }},
    {"cubemap_alpha", 65, 55,
     [](Scene& s) {
       s.Layout({kPos, kNormal4});
       s.Float4("_kt_system_virtual_screen_param", 32, 32, 1.0f / 32, 1.0f / 32);
       for (int corner = 0; corner < 4; ++corner) {
         const int u = corner & 1, v = corner >> 1;
         s.Vertex({u ? 32.0f : 0.0f, v ? 32.0f : 0.0f, 0.5f, 1.0f});
         s.Vertex({u ? 3.0f : -3.0f, v ? -3.0f : 3.0f, 1.0f, 0.0f});
       }
       s.Texture(0, kCube);
     },
     [](const Bytes& p) {
       // Face alphas: 40 x (face + 1): +z is face 4.
       EXPECT_TRUE(kPixels.Near(p, 16, 16, {200, 200, 200, 255}, 0));
     }},
};

// --- Textures made by the test.

Bytes Rgba8(uint32_t w, uint32_t h, Rgba (*texel)(uint32_t x, uint32_t y)) {
  Bytes out(size_t{w} * h * 4);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const Rgba t = texel(x, y);
      std::memcpy(&out[(size_t{y} * w + x) * 4], t.data(), 4);
    }
  return out;
}

// The glyph: a plus of 4x4-texel blocks on a 4x4-block grid.
bool GlyphBlock(uint32_t bx, uint32_t by) {
  static const char* kRows[4] = {".X..", "XXX.", ".X..", "...."};
  return kRows[by][bx] == 'X';
}

// BC1: colour0 green (565), colour1 black, every index 0 (full) or 1 (empty).
Bytes GlyphBc1() {
  Bytes out;
  for (uint32_t by = 0; by < 4; ++by)
    for (uint32_t bx = 0; bx < 4; ++bx) {
      const uint8_t index = GlyphBlock(bx, by) ? 0x00 : 0x55;
      const uint8_t block[8] = {0xE0, 0x07, 0x00, 0x00, index, index, index, index};
      out.insert(out.end(), block, block + 8);
    }
  return out;
}

// BC4: red 255 and 0 as the end points, every index 0 (full) or 1 (empty).
Bytes GlyphBc4() {
  Bytes out;
  for (uint32_t by = 0; by < 4; ++by)
    for (uint32_t bx = 0; bx < 4; ++bx) {
      uint8_t block[8] = {255, 0, 0, 0, 0, 0, 0, 0};
      if (!GlyphBlock(bx, by)) {
        // Sixteen 3-bit indices of 1: the bits 001 repeated.
        uint64_t bits = 0;
        for (int i = 0; i < 16; ++i) bits |= uint64_t{1} << (3 * i);
        for (int i = 0; i < 6; ++i) block[2 + i] = uint8_t(bits >> (8 * i));
      }
      out.insert(out.end(), block, block + 8);
    }
  return out;
}

class BuiltinShaderRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!engine_.Start("BuiltinShaderRender", platform::GpuBackendKind::kVulkan,
                       {.graphics = false, .vertex_declarations = false}))
      GTEST_SKIP() << "no Vulkan device";
    KtRenderTargetRecord record;
    record.name = "builtin shader picture";
    record.width = record.height = kSize;
    target_ = new KtRenderTarget(record);
    ASSERT_NE(target_->GetTexture(), nullptr);
    MakeTextures();
  }

  void TearDown() override {
    for (auto& t : textures_) t.reset();
    if (target_ != nullptr) KtReleaseRenderTarget(target_);
    engine_.Stop();
  }

  void MakeTexture(TextureId id, uint32_t format, const Bytes& pixels, uint32_t w, uint32_t h, uint32_t flags = 0) {
    pixels_[id] = pixels;
    auto texture = std::make_unique<Kt2Texture>();
    ASSERT_TRUE(texture->CreateFromImage("test texture", format, pixels_[id].data(), uint32_t(pixels_[id].size()), w, h,
                                         flags, 1));
    ASSERT_NE(texture->GetView(), nullptr);
    textures_[id] = std::move(texture);
  }

  void MakeTextures() {
    MakeTexture(kChecker, kKt2FormatRgba8, Rgba8(8, 8, [](uint32_t x, uint32_t y) {
                  return ((x / 4 + y / 4) % 2) == 0 ? Rgba{255, 128, 0, 255} : Rgba{0, 128, 255, 255};
                }), 8, 8);
    MakeTexture(kGradient, kKt2FormatRgba8, Rgba8(16, 16, [](uint32_t x, uint32_t y) {
                  return Rgba{uint8_t(x * 16 + 8), uint8_t(y * 16 + 8), 128, uint8_t(255 - x * 16)};
                }), 16, 16);
    MakeTexture(kPremultiplied, kKt2FormatRgba8, Rgba8(4, 4, [](uint32_t x, uint32_t y) {
                  static const uint8_t kRows[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
                  const uint32_t a = (x + 1) * 64 - 1;
                  return Rgba{uint8_t(kRows[y][0] * a / 255), uint8_t(kRows[y][1] * a / 255),
                              uint8_t(kRows[y][2] * a / 255), uint8_t(a)};
                }), 4, 4);
    MakeTexture(kYuv, kKt2FormatRgba8, Rgba8(4, 1, [](uint32_t x, uint32_t) {
                  static const Rgba kSamples[4] = {
                      {235, 128, 128, 255}, {81, 240, 90, 255}, {145, 34, 54, 255}, {41, 110, 240, 255}};
                  return kSamples[x];
                }), 4, 1);
    MakeTexture(kGlyphX8, kKt2FormatRgba8, Rgba8(16, 16, [](uint32_t x, uint32_t y) {
                  return Rgba{0, 0, 0, uint8_t(GlyphBlock(x / 4, y / 4) ? 255 : 0)};
                }), 16, 16);
    MakeTexture(kGlyphBc1, kKt2FormatBc1, GlyphBc1(), 16, 16, kKt2TextureCompressed);
    MakeTexture(kGlyphBc4, kKt2FormatBc4, GlyphBc4(), 16, 16, kKt2TextureCompressed);
    // Green and alpha encode the normal's x and y (0.5: flat): a ramp left to right and a ramp top to bottom,
    // within +-0.5 so that 1 - x^2 - y^2 stays positive (its square root is not defined below 0).
    MakeTexture(kBump, kKt2FormatRgba8, Rgba8(8, 8, [](uint32_t x, uint32_t y) {
                  return Rgba{0, uint8_t(64 + x * 18), 0, uint8_t(64 + y * 18)};
                }), 8, 8);
    MakeTexture(kWhite, kKt2FormatRgba8, Rgba8(4, 4, [](uint32_t, uint32_t) { return Rgba{255, 255, 255, 255}; }), 4, 4);
    MakeCube();
  }

  // Cube maps come from a container (memory textures are 2D only): six faces of one colour each.
  void MakeCube() {
    static const Rgba kFaces[6] = {{255, 0, 0, 40},   {0, 255, 255, 80}, {0, 255, 0, 120},
                                   {255, 0, 255, 160}, {0, 0, 255, 200}, {255, 255, 0, 240}};
    SrdTexture cube;
    cube.name = "cube";
    cube.format_code = kSrdTextureCodeRgba8;
    cube.flags = kSrdTextureFlagCube;
    cube.width = cube.height = 4;
    cube.mip_count = 1;
    for (const Rgba& face : kFaces) {
      Bytes level;
      for (int i = 0; i < 16; ++i) level.insert(level.end(), face.begin(), face.end());
      cube.levels.push_back(level);
    }
    SrdWriterOptions options;
    options.header_block = false;
    SrdWriter writer(options);
    std::string error;
    ASSERT_TRUE(AddSrdTexture(&writer, cube, &error)) << error;
    cube_images_ = q7test::Finish(writer);
    auto texture = std::make_unique<Kt2Texture>();
    ASSERT_TRUE(texture->Setup(cube_images_.srd.data(), cube_images_.srd.size(), nullptr, 0, cube_images_.srdv.data(),
                               cube_images_.srdv.size()));
    ASSERT_TRUE(texture->IsCube());
    ASSERT_NE(texture->GetView(), nullptr);
    textures_[kCube] = std::move(texture);
  }

  // Draws one case into the target and reads it back.
  Bytes Draw(const Case& c) {
    KtDynamicPacket packet("main", 0x20000);
    KtEnv env("main", &packet);
    Kt2Texture* textures[kTextureCount];
    for (int i = 0; i < kTextureCount; ++i) textures[i] = textures_[i].get();
    Scene scene;
    scene.env = &env;
    scene.textures = textures;

    env.BeginFrame();
    env.SetRenderTarget(0, target_);
    env.SetClearColor(KtPackColor(kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f, 1.0f));
    env.SetDrawCallback(&KtEngineClearColorCallback);
    KtDrawCommand* clear = env.AddDrawCommand(env.GetPassNode(kKtPassRender), 0.0f, 0);
    env.SetDefaultDrawCallback();
    env.SetDepthTest(0, 0);
    env.SetDepthWrite(0);
    env.SetCullMode(0);
    env.SetVertexShader(GetBuiltinVertexShader(c.vs));
    env.SetPixelShader(GetBuiltinPixelShader(c.ps));
    c.setup(scene);

    int32_t stride = 0;
    for (const Element& e : scene.elements) stride += e.floats * 4;
    const uint32_t count = stride > 0 ? uint32_t(scene.vertices.size() * 4 / size_t(stride)) : 0;
    Kt2VertexDeclaration decl(int32_t(scene.elements.size()), 1);
    decl.SetStream(0, nullptr, uint32_t(stride), count);
    int32_t offset = 0;
    for (const Element& e : scene.elements) {
      EXPECT_EQ(decl.AddElement(0, e.usage, e.index, offset, e.floats), 0);
      offset += e.floats * 4;
    }
    EXPECT_EQ(decl.Finish(), 1);
    env.SetVertexDeclaration(&decl);
    env.SetVertexStream(0, scene.vertices.data(), uint32_t(stride), count);
    env.SetPrimitive(0, scene.primitive, 0, count);
    KtDrawCommand* draw = env.AddDrawCommand(env.GetPassNode(kKtPassRender), 0.0f, 0);

    platform::GpuDevice* device = engine_.server()->GetDevice();
    platform::GpuContext* context = engine_.server()->GetImmediateContext();
    KtDrawExecutor& executor = KtDrawGetExecutor();
    executor.Begin(device, context, &packet);
    EXPECT_NE(clear, nullptr);
    EXPECT_NE(draw, nullptr);
    if (clear != nullptr) clear->callback(clear, clear->pipeline, clear->payload());
    if (draw != nullptr) draw->callback(draw, draw->pipeline, draw->payload());
    executor.End();
    env.EndFrame();
    return q7test::ReadBackRgba(engine_.server(), target_, kSize, kSize);
  }

  q7test::RenderEngine engine_;
  KtRenderTarget* target_ = nullptr;
  Bytes pixels_[kTextureCount];
  SrdImages cube_images_;
  std::unique_ptr<Kt2Texture> textures_[kTextureCount];
};

TEST_F(BuiltinShaderRenderTest, EveryFamilyDrawsItsGolden) {
  KtDynamicPacketServer pool(1 << 22);
  q7test::GoldenOptions options;
  options.tolerance[0] = options.tolerance[1] = options.tolerance[2] = options.tolerance[3] = 3;
  options.allowed_pixels = 8;  // edges of triangles and points may round either way
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + ": vs " + std::to_string(c.vs) + ", ps " + std::to_string(c.ps));
    const Bytes pixels = Draw(c);
    pool.EndFrame();
    EXPECT_TRUE(q7test::MatchesGolden(std::string("builtin_") + c.name, kSize, kSize, pixels.data(), options));
    if (c.check != nullptr) c.check(pixels);
  }
}

}  // namespace
