// The game shader set drawing on lavapipe: one table of small draws through
// KtEnv and the draw executor, at least one per shader, each picture compared
// with its golden PNG (game_shader_<case>.png) and, where the value is easy to
// work out by hand, a few pixels checked exactly, so that a wrong golden
// cannot pass unnoticed. Cases that need depth draw a plane at depth 0.5
// first (the depth offsets of the picking and projection-map shaders decide
// whether they show over it). Skipped when no Vulkan device starts.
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
#include "platform/gpu/gpu_descs.h"
#include "resource/game_shader_set.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"
#include "resource/shader_parameter_manager.h"
#include "resource/texture.h"
#include "support/golden_image.h"
#include "support/pixel_grid.h"
#include "support/render_engine.h"
#include "support/render_frame.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace game_shader_set_render_test {

namespace {

constexpr uint32_t kSize = 32;
using Bytes = std::vector<uint8_t>;
using q7test::Rgba;
using q7test::Unorm;

// Depth compare codes of the render state.
constexpr int32_t kLess = 1, kAlways = 7;

struct Element {
  int32_t usage;
  int32_t index;
  int32_t floats;
};
constexpr Element kPos{kKt2DeclUsagePosition, 0, 4};
constexpr Element kUv0{kKt2DeclUsageTexcoord, 0, 2};
constexpr Element kNormal{kKt2DeclUsageNormal, 0, 3};

enum TextureId : int32_t {
  kChecker,     // 8x8, 4x4-texel squares: orange / teal, opaque
  kGradient,    // 16x16: red grows right, green down, blue 128, alpha falls right
  kAlphaSteps,  // 4x1 red: alpha 0, 127, 128, 255 (either side of one half)
  kMask,        // 2x1: alpha 102 (0.4) left, 255 right; rgb white
  kDepthRamp,   // 2x1: red 64 left, 192 right (depths 0.25 and 0.75)
  kTextureCount,
};

constexpr q7test::PixelGrid kPixels{kSize};

Rgba Color(float r, float g, float b, float a) { return {Unorm(r), Unorm(g), Unorm(b), Unorm(a)}; }

constexpr Rgba kClear{32, 32, 32, 255};
constexpr Rgba kPlane{77, 77, 77, 255};  // the depth plane's 0.3 grey

KtMatrix ShaderSetIdentity() {
  KtMatrix m{};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  return m;
}

// Row vectors: scale 0.6, a turn of 30 degrees and a move right and up (row 3).
KtMatrix ShaderSetTurned() {
  KtMatrix m{};
  const float c = std::cos(0.5235988f) * 0.6f, s = std::sin(0.5235988f) * 0.6f;
  m.m[0][0] = c, m.m[0][1] = s;
  m.m[1][0] = -s, m.m[1][1] = c;
  m.m[2][2] = 1.0f;
  m.m[3][0] = 0.25f, m.m[3][1] = 0.25f, m.m[3][3] = 1.0f;
  return m;
}

KtMatrix Scaled(float s) {
  KtMatrix m = ShaderSetIdentity();
  m.m[0][0] = m.m[1][1] = m.m[2][2] = s;
  return m;
}

// What a case's setup fills in. Submit records one draw with the current
// state, layout and vertices; the draw that the setup leaves unsubmitted is
// recorded after it.
struct Scene {
  KtEnv* env = nullptr;
  Kt2Texture* const* textures = nullptr;
  std::vector<Element> elements;
  std::vector<float> vertices;
  std::vector<std::unique_ptr<Kt2VertexDeclaration>> declarations;  // kept until the frame ran
  std::vector<std::unique_ptr<std::vector<float>>> streams;

  int32_t Index(const char* name) { return KtShaderParameterManager::GetInstance()->GetIndex(name); }
  void Float(const char* name, float x) { env->current_state()->SetConstantFloat(Index(name), x); }
  void Float3(const char* name, float x, float y, float z) {
    env->current_state()->SetConstantFloat3(Index(name), x, y, z);
  }
  void Float4(const char* name, float x, float y, float z, float w) {
    env->current_state()->SetConstantFloat4(Index(name), x, y, z, w);
  }
  void Matrix(const char* name, const KtMatrix& m) { env->current_state()->SetConstantMatrix(Index(name), m); }
  void Shaders(int32_t vs, int32_t ps) {
    env->SetVertexShader(GetGameVertexShader(vs));
    env->SetPixelShader(GetGamePixelShader(ps));
  }
  // Point filtering, clamped.
  void Texture(int32_t slot, TextureId id) {
    env->SetTexture(slot, textures[id]);
    env->SetTextureFilter(slot, 0);
    env->SetTextureAddress(slot, 2);
  }
  void Layout(std::initializer_list<Element> list) { elements = list; }
  void Vertex(std::initializer_list<float> floats) { vertices.insert(vertices.end(), floats); }
  // A strip quad from (x0, y0) to (x1, y1), depth z_left at the left edge and
  // z_right at the right; `extra` appends the other elements of corner (u, v).
  void Quad(float x0, float y0, float x1, float y1, float z_left, float z_right, void (*extra)(Scene&, int u, int v)) {
    for (int corner = 0; corner < 4; ++corner) {
      const int u = corner & 1, v = corner >> 1;
      Vertex({u ? x1 : x0, v ? y1 : y0, u ? z_right : z_left, 1.0f});
      if (extra != nullptr) extra(*this, u, v);
    }
  }
  void Quad(float x0, float y0, float x1, float y1, float z, void (*extra)(Scene&, int u, int v)) {
    Quad(x0, y0, x1, y1, z, z, extra);
  }

  void Submit() {
    if (vertices.empty()) return;
    int32_t stride = 0;
    for (const Element& e : elements) stride += e.floats * 4;
    const uint32_t count = uint32_t(vertices.size() * 4 / size_t(stride));
    auto decl = std::make_unique<Kt2VertexDeclaration>(int32_t(elements.size()), 1);
    decl->SetStream(0, nullptr, uint32_t(stride), count);
    int32_t offset = 0;
    for (const Element& e : elements) {
      EXPECT_EQ(decl->AddElement(0, e.usage, e.index, offset, e.floats), 0);
      offset += e.floats * 4;
    }
    EXPECT_EQ(decl->Finish(), 1);
    streams.push_back(std::make_unique<std::vector<float>>(std::move(vertices)));
    vertices.clear();
    env->SetVertexDeclaration(decl.get());
    env->SetVertexStream(0, streams.back()->data(), uint32_t(stride), count);
    env->SetPrimitive(0, 5, 0, count);  // triangle strip
    declarations.push_back(std::move(decl));
    EXPECT_NE(env->AddDrawCommand(env->GetPassNode(kKtPassRender), 0.0f, 0), nullptr);
  }
};

void ShaderSetCornerUv(Scene& s, int u, int v) { s.Vertex({float(u), float(v)}); }
// Normals pointing out of the quad's corners, three times too long.
void CornerOut(Scene& s, int u, int v) { s.Vertex({u ? 3.0f : -3.0f, v ? -3.0f : 3.0f, 0.0f}); }
void CornerOutUnit(Scene& s, int u, int v) { s.Vertex({u ? 1.0f : -1.0f, v ? -1.0f : 1.0f, 0.0f}); }
// Texture coordinate, then a normal leaning towards the corner and the viewer (view space: -z).
void CornerUvLean(Scene& s, int u, int v) {
  ShaderSetCornerUv(s, u, v);
  s.Vertex({u ? 0.6f : -0.6f, v ? -0.6f : 0.6f, -1.0f});
}
void CornerUvFacing(Scene& s, int u, int v) {
  ShaderSetCornerUv(s, u, v);
  s.Vertex({0.0f, 0.0f, -1.0f});
}

// A grey plane over the whole target at depth 0.5, written to the depth
// buffer; the case's draws then test LESS against it.
void PlaneAtHalf(Scene& s) {
  s.env->PushState();
  s.Shaders(kGameVsTransparencyNoUv, kGamePsTransparencyNoUv);
  s.Matrix("_kt_world_view_projection_matrix", ShaderSetIdentity());
  s.Float4("adjustmentColor", 0.3f, 0.3f, 0.3f, 1.0f);
  s.env->SetDepthTest(1, kAlways);
  s.env->SetDepthWrite(1);
  s.Layout({kPos});
  s.Quad(-1, 1, 1, -1, 0.5f, nullptr);
  s.Submit();
  s.env->PopState();
  s.env->SetDepthTest(1, kLess);
}

// The concentration view's settings: colour C, line colours A (white, or none
// without `line`) and S, counts k and s, and light that leaves the colour as
// it is unless `lit`.
void Concentration(Scene& s, float k, float start, bool lit, bool line = true) {
  s.Layout({kPos, kUv0, kNormal});
  s.Matrix("_kt_world_view_projection_matrix", ShaderSetIdentity());
  s.Matrix("_kt_world_view_matrix", ShaderSetIdentity());
  s.Float4("concentrationColor", 0.2f, 0.3f, 0.5f, 1.0f);
  const float a = line ? 1.0f : 0.0f;
  s.Float4("concentrationAnimeLineColor", a, a, a, 0.0f);
  s.Float4("concentrationStartLineColor", 0.8f, 0.6f, 0.0f, 0.0f);
  s.Float("concentrationAnimeCount", k);
  s.Float("concentrationStartCount", start);
  s.Float3("directionalLightDirection", 0.0f, 0.0f, 1.0f);  // away from the eye: lights faces towards it
  s.Float4("pointLight0Attenuation", 1.0f, 0.0f, 2.0f, 0.0f);
  s.Float3("pointLight0Position", 0.5f, 0.5f, -0.5f);
  if (lit) {
    s.Float3("ambientLightColor", 0.25f, 0.25f, 0.25f);
    s.Float3("directionalLightColor", 0.5f, 0.5f, 0.5f);
    s.Float3("pointLight0Color", 1.0f, 0.5f, 0.0f);
  } else {
    s.Float3("ambientLightColor", 1.0f, 1.0f, 1.0f);
    s.Float3("directionalLightColor", 0.0f, 0.0f, 0.0f);
    s.Float3("pointLight0Color", 0.0f, 0.0f, 0.0f);
  }
}

// Depth at the centre of column x of a quad whose depth runs from z0 at the
// left edge of the target to z1 at the right.
float DepthAt(uint32_t x, float z0, float z1) { return z0 + (z1 - z0) * (float(x) + 0.5f) / float(kSize); }

// The unlit concentration colour at depth z by the rules worked out by hand:
// C = (0.2, 0.3, 0.5, 1), A = (1, 1, 1, 0) (or none), S = (0.8, 0.6, 0, 0).
Rgba Unlit(float z, float k, float s, bool with_line) {
  const float t = std::fmod(z * 1000.0f, 1.0f), u = std::fmod(k * 0.01f, 1.0f);  // fmod keeps the sign
  const float d = std::fabs(t * 0.001f - u * 0.001f);
  const float w = with_line && d < 0.00002f ? (0.00002f - d) * 10000.0f : 0.0f;
  float c[4] = {0.2f + w, 0.3f + w, 0.5f + w, 1.0f};
  const float line[4] = {0.8f, 0.6f, 0.0f, 0.0f};
  for (int i = 0; i < 4; ++i) {
    if (s >= 1.0f || z <= s - 0.002f) continue;
    if (z <= s) c[i] += line[i] * (1.0f - (s - z) * 500.0f);
    else if (z <= s + 0.0005f) c[i] = c[i] * 0.5f + line[i] * (1.0f - (z - s) * 2000.0f);
    else c[i] *= 0.5f;
  }
  return Color(c[0], c[1], c[2], c[3]);
}

struct Case {
  const char* name;
  int32_t vs;
  int32_t ps;
  void (*setup)(Scene& s);
  void (*check)(const Bytes& pixels);  // null: the golden alone
};

const Case kCases[] = {
    {"silhouette", kGameVsModelSilhouette, kGamePsModelSilhouette,
     [](Scene& s) {
       s.Layout({kPos});
       s.Matrix("_kt_world_view_projection_matrix", ShaderSetTurned());
       s.Float4("silhouetteColor", 1.0f, 0.5f, 0.0f, 0.75f);
       s.Quad(-0.75f, 0.75f, 0.75f, -0.75f, 0.5f, nullptr);
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 20, 12, Color(1.0f, 0.5f, 0.0f, 0.75f)));
       EXPECT_TRUE(kPixels.Near(p, 1, 30, kClear, 0));
     }},
    // World scale 0.5 puts the quad at +-0.5; the normals, normalised after the
    // world 3x3, grow each corner by 0.25 along its diagonal. The edge colour's
    // alpha is dropped.
    {"edge", kGameVsModelEdge, kGamePsModelEdge,
     [](Scene& s) {
       s.Layout({kPos, kNormal});
       s.Matrix("_kt_world_matrix", Scaled(0.5f));
       KtMatrix view_projection = ShaderSetIdentity();
       view_projection.m[3][1] = 0.125f;  // up a little
       s.Matrix("_kt_view_projection_matrix", view_projection);
       s.Float("_g_edge_size", 0.25f);
       s.Float4("_g_edge_color", 0.0f, 1.0f, 0.5f, 0.25f);
       s.Quad(-1, 1, 1, -1, 0.5f, CornerOut);
     },
     [](const Bytes& p) {
       // x = +-0.677: column 5 (-0.66) is inside, column 4 (-0.72) outside.
       EXPECT_TRUE(kPixels.Near(p, 5, 14, Color(0.0f, 1.0f, 0.5f, 1.0f)));
       EXPECT_TRUE(kPixels.Near(p, 4, 14, kClear, 0));
     }},
    {"ao_color", kGameVsModelAoColor, kGamePsModelAoColor,
     [](Scene& s) {
       s.Layout({kPos});
       s.Matrix("_kt_world_view_projection_matrix", ShaderSetTurned());
       s.Float4("ssaoShadowColor", 0.2f, 0.4f, 0.6f, 0.0f);
       s.Quad(-0.75f, 0.75f, 0.75f, -0.75f, 0.5f, nullptr);
     },
     [](const Bytes& p) { EXPECT_TRUE(kPixels.Near(p, 20, 12, Color(0.2f, 0.4f, 0.6f, 1.0f))); }},
    // Model-space growth by the raw normal (length 1.41 here): +-0.5 becomes
    // +-0.75. Pixel shader 3 writes opaque white.
    {"edge_scale_ao_default", kGameVsModelEdgeScale, kGamePsModelAoColorDefault,
     [](Scene& s) {
       s.Layout({kPos, kNormal});
       s.Matrix("_kt_world_view_projection_matrix", ShaderSetIdentity());
       s.Float("_g_edge_size", 0.25f);
       s.Quad(-0.5f, 0.5f, 0.5f, -0.5f, 0.5f, CornerOutUnit);
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 4, 16, {255, 255, 255, 255}, 0));  // x = -0.72
       EXPECT_TRUE(kPixels.Near(p, 3, 16, kClear, 0));                // x = -0.78
     }},
    // The layout carries the normal that the shader declares and never reads.
    {"foot_print", kGameVsModelFootPrint, kGamePsModelFootPrint,
     [](Scene& s) {
       s.Layout({kPos, kNormal});
       s.Matrix("_kt_world_view_projection_matrix", ShaderSetTurned());
       s.Quad(-0.75f, 0.75f, 0.75f, -0.75f, 0.5f, CornerOut);
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 20, 12, {255, 255, 255, 255}, 0));
     }},
    // Behind the plane at 0.6, the offset brings the quad to 0.35, in front.
    {"offscreen_offset", kGameVsModelOffscreen, kGamePsModelOffscreen,
     [](Scene& s) {
       PlaneAtHalf(s);
       s.Shaders(kGameVsModelOffscreen, kGamePsModelOffscreen);
       s.Layout({kPos});
       s.Matrix("_kt_world_view_projection_matrix", ShaderSetIdentity());
       s.Float("offecreenOffset", -0.25f);
       s.Float4("offecreenColor", 0.0f, 0.2f, 1.0f, 1.0f);
       s.Quad(-0.5f, 0.5f, 0.5f, -0.5f, 0.6f, nullptr);
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 16, 16, Color(0.0f, 0.2f, 1.0f, 1.0f)));
       EXPECT_TRUE(kPixels.Near(p, 2, 2, kPlane));
     }},
    // Alpha 127 / 255 is cut, 128 / 255 kept: the four columns are 8 pixels each.
    {"offscreen_tex_cut", kGameVsModelOffscreenTex, kGamePsModelOffscreenTex,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       s.Matrix("_kt_world_view_projection_matrix", ShaderSetIdentity());
       s.Float("offecreenOffset", 0.0f);
       s.Float4("offecreenColor", 1.0f, 0.0f, 1.0f, 1.0f);
       s.Texture(0, kAlphaSteps);
       s.Quad(-1, 1, 1, -1, 0.5f, ShaderSetCornerUv);
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 12, 16, kClear, 0));
       EXPECT_TRUE(kPixels.Near(p, 20, 16, {255, 0, 255, 255}, 0));
     }},
    {"concentration", kGameVsModelConcentration, kGamePsModelConcentration,
     [](Scene& s) {
       s.Layout({kPos});
       s.Matrix("_kt_world_view_projection_matrix", ShaderSetTurned());
       s.Float4("concentrationColor", 0.5f, 0.0f, 1.0f, 1.0f);
       s.Quad(-0.75f, 0.75f, 0.75f, -0.75f, 0.5f, nullptr);
     },
     [](const Bytes& p) { EXPECT_TRUE(kPixels.Near(p, 20, 12, Color(0.5f, 0.0f, 1.0f, 1.0f))); }},
    // Ambient, directional and point light over normals leaning to the corners;
    // no band (k = 50: the line sits half a band away from depth 0.5).
    {"concentration_lit", kGameVsModelConcentrationTex, kGamePsModelConcentrationTex,
     [](Scene& s) {
       Concentration(s, 50.0f, 1.0f, true);
       s.Quad(-1, 1, 1, -1, 0.5f, CornerUvLean);
     },
     nullptr},
    // The moving line: depth 0.5 to 0.5002 puts the fraction of z x 1000 at 0
    // to 0.2; k = 10 centres the line at 0.1, the middle, 0.2 x A at its peak.
    {"concentration_moving_line", kGameVsModelConcentrationTex, kGamePsModelConcentrationTex,
     [](Scene& s) {
       Concentration(s, 10.0f, 1.0f, false);
       s.Quad(-1, 1, 1, -1, 0.5f, 0.5002f, CornerUvFacing);
     },
     [](const Bytes& p) {
       for (uint32_t x : {2u, 13u, 15u, 16u, 19u})
         EXPECT_TRUE(kPixels.Near(p, x, 16, Unlit(DepthAt(x, 0.5f, 0.5002f), 10.0f, 1.0f, true), 3)) << "column " << x;
     }},
    // A negative count keeps its sign: the line at fraction -0.1 meets no
    // depth, where a wrapped fraction (0.9) would draw it across this ramp.
    {"concentration_negative_count", kGameVsModelConcentrationTex, kGamePsModelConcentrationTex,
     [](Scene& s) {
       Concentration(s, -10.0f, 1.0f, false);
       s.Quad(-1, 1, 1, -1, 0.5008f, 0.50098f, CornerUvFacing);
     },
     [](const Bytes& p) {
       for (uint32_t x = 0; x < kSize; ++x) EXPECT_TRUE(kPixels.Near(p, x, 16, Color(0.2f, 0.3f, 0.5f, 1.0f)));
     }},
    // The start line at s = 0.5 across depth 0.4975 to 0.501: plain, the ramp
    // up over 0.002, the fall over 0.0005 behind s, then half strength (no
    // moving line: over this much depth it would cross several times).
    {"concentration_start_line", kGameVsModelConcentrationTex, kGamePsModelConcentrationTex,
     [](Scene& s) {
       Concentration(s, 30.0f, 0.5f, false, false);
       s.Quad(-1, 1, 1, -1, 0.4975f, 0.501f, CornerUvFacing);
     },
     [](const Bytes& p) {
       for (uint32_t x : {1u, 10u, 20u, 23u, 24u, 30u})
         EXPECT_TRUE(kPixels.Near(p, x, 16, Unlit(DepthAt(x, 0.4975f, 0.501f), 30.0f, 0.5f, false), 3))
             << "column " << x;
     }},
    // s = 1 turns the start line off, however close to 1 the depth comes.
    {"concentration_start_count_one", kGameVsModelConcentrationTex, kGamePsModelConcentrationTex,
     [](Scene& s) {
       Concentration(s, 30.0f, 1.0f, false, false);
       s.Quad(-1, 1, 1, -1, 0.9975f, 0.9995f, CornerUvFacing);
     },
     [](const Bytes& p) {
       for (uint32_t x : {0u, 16u, 31u}) EXPECT_TRUE(kPixels.Near(p, x, 16, Color(0.2f, 0.3f, 0.5f, 1.0f)));
     }},
    {"concentration_no_light", kGameVsModelConcentrationTex, kGamePsModelConcentrationNoLight,
     [](Scene& s) {
       Concentration(s, 10.0f, 0.5f, true);
       s.Quad(-0.5f, 0.5f, 0.5f, -0.5f, 0.4975f, 0.501f, CornerUvLean);
     },
     [](const Bytes& p) { EXPECT_TRUE(kPixels.Near(p, 16, 16, Color(0.2f, 0.3f, 0.5f, 1.0f))); }},
    // Texture x colour where the texture's alpha reaches one half.
    {"transparency", kGameVsTransparency, kGamePsTransparency,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       s.Matrix("_kt_world_view_projection_matrix", ShaderSetIdentity());
       s.Float4("adjustmentColor", 1.0f, 0.5f, 0.5f, 1.0f);
       s.Texture(0, kGradient);
       s.Quad(-1, 1, 1, -1, 0.5f, ShaderSetCornerUv);
     },
     [](const Bytes& p) {
       // Column 4 samples texel 2: (40, 40, 128, 223) x (1, 0.5, 0.5, 1).
       EXPECT_TRUE(kPixels.Near(p, 4, 4, {40, 20, 64, 223}));
       EXPECT_TRUE(kPixels.Near(p, 30, 4, kClear, 0));  // texel 15: alpha 15
     }},
    {"transparency_nouv", kGameVsTransparencyNoUv, kGamePsTransparencyNoUv,
     [](Scene& s) {
       s.Layout({kPos});
       s.Matrix("_kt_world_view_projection_matrix", ShaderSetTurned());
       s.Float4("adjustmentColor", 0.0f, 0.75f, 0.25f, 0.5f);
       s.Quad(-0.75f, 0.75f, 0.75f, -0.75f, 0.5f, nullptr);
     },
     [](const Bytes& p) { EXPECT_TRUE(kPixels.Near(p, 20, 12, Color(0.0f, 0.75f, 0.25f, 0.5f))); }},
    // The checker thrown from a projector whose w column grows to the right
    // (from 0.5 to 1.5), onto a quad lying on the plane (the 0.0001 pull wins
    // the depth test); alpha x 0.5.
    {"projection_map", kGameVsProjectionMap, kGamePsProjectionMap,
     [](Scene& s) {
       PlaneAtHalf(s);
       s.Shaders(kGameVsProjectionMap, kGamePsProjectionMap);
       s.Layout({kPos});
       s.Matrix("_kt_world_view_projection_matrix", ShaderSetIdentity());
       KtMatrix projector{};
       projector.m[0][0] = 0.5f, projector.m[3][0] = 0.5f;    // u = (x + 1) / 2
       projector.m[1][1] = -0.5f, projector.m[3][1] = 0.5f;   // v = (1 - y) / 2
       projector.m[0][3] = 0.5f, projector.m[3][3] = 1.0f;    // divided by x / 2 + 1
       s.Matrix("texture_matrix", projector);
       s.Float("alpha_test", 0.5f);
       s.Float("_kt_alpha", 0.5f);
       s.Texture(0, kChecker);
       s.Quad(-1, 1, 1, -1, 0.5f, nullptr);
     },
     [](const Bytes& p) {
       // (u, v) = (0.22, 0.22): the orange square; alpha 1 x 0.5.
       EXPECT_TRUE(kPixels.Near(p, 4, 4, {255, 128, 0, 128}));
     }},
    // The touch image laid over the screen (u = s.x, v = s.y): the ink of
    // each checker square, (1 - its luminance) x strength, in all three
    // channels: orange (255, 128, 0) 0.406, teal (0, 128, 255) 0.591.
    {"touch_filter", kGameVsTouchFilter, kGamePsTouchFilter,
     [](Scene& s) {
       s.Layout({kPos});
       s.Matrix("_kt_world_view_projection_matrix", ShaderSetIdentity());
       s.Float4("touchFilterU", 1.0f, 0.0f, 0.0f, 0.0f);
       s.Float4("touchFilterV", 0.0f, 1.0f, 0.0f, 0.0f);
       s.Float("touchFilterStrength", 1.0f);
       s.Texture(0, kChecker);
       s.Quad(-1, 1, 1, -1, 0.5f, nullptr);
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 4, 4, {104, 104, 104, 255}));
       EXPECT_TRUE(kPixels.Near(p, 20, 4, {151, 151, 151, 255}));
     }},
    // The mask's left half has alpha 0.4: cut although the colour texture is
    // opaque and the alpha test (0) passes everything.
    {"projection_map_tex_mask", kGameVsProjectionMapTex, kGamePsProjectionMapTex,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       s.Matrix("_kt_world_view_projection_matrix", ShaderSetIdentity());
       KtMatrix projector{};
       projector.m[0][0] = 0.5f, projector.m[3][0] = 0.5f;
       projector.m[1][1] = -0.5f, projector.m[3][1] = 0.5f;
       projector.m[3][3] = 1.0f;
       s.Matrix("texture_matrix", projector);
       s.Float("alpha_test", 0.0f);
       s.Float("_kt_alpha", 1.0f);
       s.Texture(0, kChecker);
       s.Texture(1, kMask);
       s.Quad(-1, 1, 1, -1, 0.5f, ShaderSetCornerUv);
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 4, 4, kClear, 0));
       EXPECT_TRUE(kPixels.Near(p, 20, 4, {0, 128, 255, 255}, 0));
     }},
    // The red channel becomes depth (0.25 left, 0.75 right) and no colour is
    // written; a green probe at 0.5 then shows only over the right half.
    {"depth_copy", kGameVsTransparency, kGamePsDepthCopy,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       s.Matrix("_kt_world_view_projection_matrix", ShaderSetIdentity());
       s.Texture(0, kDepthRamp);
       s.env->SetDepthTest(1, kAlways);
       s.env->SetDepthWrite(1);
       s.env->SetColorWriteMask(0, 0);
       s.Quad(-1, 1, 1, -1, 0.0f, ShaderSetCornerUv);
       s.Submit();
       s.env->SetColorWriteMask(0, 0xF);
       s.env->SetDepthTest(1, kLess);
       s.env->SetDepthWrite(0);
       s.Shaders(kGameVsTransparencyNoUv, kGamePsTransparencyNoUv);
       s.Float4("adjustmentColor", 0.0f, 1.0f, 0.0f, 1.0f);
       s.Layout({kPos});
       s.Quad(-1, 1, 1, -1, 0.5f, nullptr);
     },
     [](const Bytes& p) {
       EXPECT_TRUE(kPixels.Near(p, 8, 16, kClear, 0));
       EXPECT_TRUE(kPixels.Near(p, 24, 16, {0, 255, 0, 255}, 0));
     }},
    // The gradient to the power 2.2; alpha as sampled.
    {"brightness", kGameVsTransparency, kGamePsBrightness,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       s.Matrix("_kt_world_view_projection_matrix", ShaderSetIdentity());
       s.Float("_kt_gamma", 2.2f);
       s.Texture(0, kGradient);
       s.Quad(-1, 1, 1, -1, 0.5f, ShaderSetCornerUv);
     },
     [](const Bytes& p) {
       // Texel (8, 8): (136, 136, 128, 127).
       const float r = std::pow(136.0f / 255.0f, 2.2f), b = std::pow(128.0f / 255.0f, 2.2f);
       EXPECT_TRUE(kPixels.Near(p, 16, 16, {Unorm(r), Unorm(r), Unorm(b), 127}));
     }},
    // The catch background: the checker (texture 0) where the mask (texture 3
    // at the screen coordinate: red 0.25 left, 0.75 right) is lit, the
    // gradient and the alpha steps cross-faded at 0.4 (textures 1 and 2)
    // where it is dark; green and blue take the dark pair alone.
    {"catch_bg", kGameVsTransparency, kGamePsCatchGameBg,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       s.Matrix("_kt_world_view_projection_matrix", ShaderSetIdentity());
       s.Float4("_kt_system_real_screen_param", float(kSize), float(kSize), 0.0f, 0.0f);
       s.Float4("_kt_color", 0.4f, 0.4f, 0.4f, 0.4f);
       s.Texture(0, kChecker);
       s.Texture(1, kGradient);
       s.Texture(2, kAlphaSteps);
       s.Texture(3, kDepthRamp);
       s.Quad(-1, 1, 1, -1, 0.5f, ShaderSetCornerUv);
     },
     nullptr},
    // A letter's bubble: the look (texture 0, the checker) where the stage
    // (texture 2, the mask's white) is lit, the hit mask's picture (texture 1)
    // where it is not; the stage's alpha 0.4 on the left mixes the two there.
    {"anagram_item_base", kGameVsTransparency, kGamePsAnagramItemBase,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       s.Matrix("_kt_world_view_projection_matrix", ShaderSetIdentity());
       s.Float4("_kt_system_real_screen_param", float(kSize), float(kSize), 0.0f, 0.0f);
       s.Float4("_kt_color", 1.0f, 1.0f, 1.0f, 1.0f);
       s.Texture(0, kChecker);
       s.Texture(1, kGradient);
       s.Texture(2, kMask);
       s.Quad(-0.75f, 0.75f, 0.75f, -0.75f, 0.5f, ShaderSetCornerUv);
     },
     nullptr},
    // A letter on the stage: the glyph's red as grey, its alpha, times the
    // stage (texture 1 at the screen coordinate).
    {"anagram_item_font", kGameVsTransparency, kGamePsAnagramItemFont,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       s.Matrix("_kt_world_view_projection_matrix", ShaderSetIdentity());
       s.Float4("_kt_system_real_screen_param", float(kSize), float(kSize), 0.0f, 0.0f);
       s.Texture(0, kGradient);
       s.Texture(1, kDepthRamp);
       s.Quad(-1, 1, 1, -1, 0.5f, ShaderSetCornerUv);
     },
     nullptr},
    // The flying letter: the glyph's red as grey with its alpha, no stage.
    {"anagram_item_font_nomask", kGameVsTransparency, kGamePsAnagramItemFontNoMask,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       s.Matrix("_kt_world_view_projection_matrix", ShaderSetIdentity());
       s.Texture(0, kGradient);
       s.Quad(-1, 1, 1, -1, 0.5f, ShaderSetCornerUv);
     },
     [](const Bytes& p) {
       // Texel (8, 8) of the gradient: red 136, alpha 127.
       EXPECT_TRUE(kPixels.Near(p, 16, 16, {136, 136, 136, 127}));
     }},
    // The dig grid's mask transition: the checker as the old tile, the depth
    // ramp as the new one, the gradient as the mask, channel by channel, the
    // result times _kt_color (alpha halved).
    {"dig_piece_mask", kGameVsTransparency, kGamePsDigPieceMask,
     [](Scene& s) {
       s.Layout({kPos, kUv0});
       s.Matrix("_kt_world_view_projection_matrix", ShaderSetIdentity());
       s.Float4("_kt_color", 1.0f, 1.0f, 1.0f, 0.5f);
       s.Texture(0, kChecker);
       s.Texture(1, kDepthRamp);
       s.Texture(2, kGradient);
       s.Quad(-1, 1, 1, -1, 0.5f, ShaderSetCornerUv);
     },
     [](const Bytes& p) {
       // Old (255, 128, 0, 255), new (64, 0, 0, 255), mask (40, 40, 128, 223).
       const float m = 40.0f / 255.0f, half = 128.0f / 255.0f;
       EXPECT_TRUE(kPixels.Near(p, 4, 4, Color(m + 64.0f / 255.0f * (1.0f - m), half * m, 0.0f, 0.5f)));
     }},
};

Bytes ShaderSetRgba8(uint32_t w, uint32_t h, Rgba (*texel)(uint32_t x, uint32_t y)) {
  Bytes out(size_t{w} * h * 4);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const Rgba t = texel(x, y);
      std::memcpy(&out[(size_t{y} * w + x) * 4], t.data(), 4);
    }
  return out;
}

class GameShaderSetRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!engine_.Start("GameShaderSetRender", platform::GpuBackendKind::kVulkan,
                       {.graphics = false, .shaders = false, .vertex_declarations = false}))
      GTEST_SKIP() << "no Vulkan device";
    ReleaseGameShaderSet();
    CreateGameShaderSet();
    KtRenderTargetRecord record;
    record.name = "game shader picture";
    record.width = record.height = kSize;
    color_ = new KtRenderTarget(record);
    record.name = "game shader depth";
    record.kind = kKtRenderTargetKindDepth;
    depth_ = new KtRenderTarget(record);
    ASSERT_NE(color_->GetTexture(), nullptr);
    ASSERT_NE(depth_->GetTexture(), nullptr);
    MakeTextures();
  }

  void TearDown() override {
    for (auto& t : textures_) t.reset();
    if (color_ != nullptr) KtReleaseRenderTarget(color_);
    if (depth_ != nullptr) KtReleaseRenderTarget(depth_);
    if (engine_.running()) ReleaseGameShaderSet();
    engine_.Stop();
  }

  void MakeTexture(TextureId id, const Bytes& pixels, uint32_t w, uint32_t h) {
    pixels_[id] = pixels;
    auto texture = std::make_unique<Kt2Texture>();
    ASSERT_TRUE(texture->CreateFromImage("test texture", kKt2FormatRgba8, pixels_[id].data(),
                                         uint32_t(pixels_[id].size()), w, h, 0, 1));
    ASSERT_NE(texture->GetView(), nullptr);
    textures_[id] = std::move(texture);
  }

  void MakeTextures() {
    MakeTexture(kChecker, ShaderSetRgba8(8, 8, [](uint32_t x, uint32_t y) {
                  return ((x / 4 + y / 4) % 2) == 0 ? Rgba{255, 128, 0, 255} : Rgba{0, 128, 255, 255};
                }), 8, 8);
    MakeTexture(kGradient, ShaderSetRgba8(16, 16, [](uint32_t x, uint32_t y) {
                  return Rgba{uint8_t(x * 16 + 8), uint8_t(y * 16 + 8), 128, uint8_t(255 - x * 16)};
                }), 16, 16);
    MakeTexture(kAlphaSteps, ShaderSetRgba8(4, 1, [](uint32_t x, uint32_t) {
                  static const uint8_t kAlpha[4] = {0, 127, 128, 255};
                  return Rgba{255, 0, 0, kAlpha[x]};
                }), 4, 1);
    MakeTexture(kMask, ShaderSetRgba8(2, 1, [](uint32_t x, uint32_t) {
                  return Rgba{255, 255, 255, uint8_t(x == 0 ? 102 : 255)};
                }), 2, 1);
    MakeTexture(kDepthRamp, ShaderSetRgba8(2, 1, [](uint32_t x, uint32_t) {
                  return Rgba{uint8_t(x == 0 ? 64 : 192), 0, 0, 255};
                }), 2, 1);
  }

  // Clears colour and depth (1.0), runs the case's draws and reads the picture back.
  Bytes Draw(const Case& c) {
    KtDynamicPacket packet("main", 0x20000);
    KtEnv env("main", &packet);
    Kt2Texture* textures[kTextureCount];
    for (int i = 0; i < kTextureCount; ++i) textures[i] = textures_[i].get();
    Scene scene;
    scene.env = &env;
    scene.textures = textures;

    env.BeginFrame();
    env.SetRenderTarget(0, color_);
    env.SetRenderTarget(kKtRenderTargetDepth, depth_);
    env.SetClearColor(KtPackColor(kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f, 1.0f));
    env.SetDrawCallback(&KtEngineClearColorDepthCallback);
    EXPECT_NE(env.AddDrawCommand(env.GetPassNode(kKtPassRender), 0.0f, 0), nullptr);
    env.SetDefaultDrawCallback();
    env.SetDepthTest(0, 0);
    env.SetDepthWrite(0);
    env.SetCullMode(0);
    scene.Shaders(c.vs, c.ps);
    c.setup(scene);
    scene.Submit();
    int32_t count = 0;
    EXPECT_EQ(q7test::RunRecordedCommands(engine_.server(), env, &packet, &count), count);
    env.EndFrame();
    return q7test::ReadBackRgba(engine_.server(), color_, kSize, kSize);
  }

  q7test::RenderEngine engine_;
  KtRenderTarget* color_ = nullptr;
  KtRenderTarget* depth_ = nullptr;
  Bytes pixels_[kTextureCount];
  std::unique_ptr<Kt2Texture> textures_[kTextureCount];
};

TEST_F(GameShaderSetRenderTest, EveryShaderDrawsItsGolden) {
  KtDynamicPacketServer pool(1 << 22);
  q7test::GoldenOptions options;
  options.tolerance[0] = options.tolerance[1] = options.tolerance[2] = options.tolerance[3] = 3;
  options.allowed_pixels = 8;  // triangle edges may round either way
  bool vertex_used[GameShaderSet::kVertexShaderCount] = {}, pixel_used[GameShaderSet::kPixelShaderCount] = {};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + ": vs " + std::to_string(c.vs) + ", ps " + std::to_string(c.ps));
    vertex_used[c.vs] = pixel_used[c.ps] = true;
    const Bytes pixels = Draw(c);
    pool.EndFrame();
    EXPECT_TRUE(q7test::MatchesGolden(std::string("game_shader_") + c.name, kSize, kSize, pixels.data(), options));
    if (c.check != nullptr) c.check(pixels);
  }
  for (int32_t n = 0; n < GameShaderSet::kVertexShaderCount; ++n) EXPECT_TRUE(vertex_used[n]) << "vs " << n;
  for (int32_t n = 0; n < GameShaderSet::kPixelShaderCount; ++n) EXPECT_TRUE(pixel_used[n]) << "ps " << n;
}

}  // namespace

}  // namespace game_shader_set_render_test
