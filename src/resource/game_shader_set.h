#pragma once
// The game shader set: 14 vertex and 22 pixel shaders for model effects
// (silhouettes, outlines, ambient-occlusion colour, foot prints, depth copy,
// screen brightness, picking colours, the concentration view, transparency
// and projection maps) the catch minigames' stage and letters and the dig grid's
// piece mask and the touch filter's stage pass. Written in HLSL under game_shaders/, compiled to
// SPIR-V and packed into resource images at build time (game_shader_blocks.h),
// made once at start-up by CreateGameSingletons and fetched by number by the
// model components. Constants, textures and what each computes:
// game_shaders/README.md.
#include <cstdint>

class Kt2VertexShader;
class Kt2PixelShader;

// Vertex shaders by number.
enum : int32_t {
  kGameVsModelSilhouette = 0,
  kGameVsModelEdge = 1,
  kGameVsModelAoColor = 2,
  kGameVsModelEdgeScale = 3,
  kGameVsModelFootPrint = 4,
  kGameVsModelOffscreen = 5,
  kGameVsModelOffscreenTex = 6,
  kGameVsModelConcentration = 7,
  kGameVsModelConcentrationTex = 8,
  kGameVsTransparency = 9,
  kGameVsTransparencyNoUv = 10,
  kGameVsProjectionMap = 11,
  kGameVsProjectionMapTex = 12,
  kGameVsTouchFilter = 13,  // the stage into the touch filter's target
};

// Pixel shaders by number.
enum : int32_t {
  kGamePsModelSilhouette = 0,
  kGamePsModelEdge = 1,
  kGamePsModelAoColor = 2,
  kGamePsModelAoColorDefault = 3,  // opaque white
  kGamePsModelFootPrint = 4,
  kGamePsDepthCopy = 5,
  kGamePsBrightness = 6,
  kGamePsModelOffscreen = 7,
  kGamePsModelOffscreenTex = 8,
  kGamePsModelConcentration = 9,
  kGamePsModelConcentrationTex = 10,
  kGamePsModelConcentrationNoLight = 11,
  kGamePsTransparency = 12,
  kGamePsTransparencyNoUv = 13,
  kGamePsProjectionMap = 14,
  kGamePsProjectionMapTex = 15,
  kGamePsCatchGameBg = 16,
  kGamePsAnagramItemBase = 17,
  kGamePsAnagramItemFont = 18,
  kGamePsAnagramItemFontNoMask = 19,
  kGamePsDigPieceMask = 20,  // the dig grid's mask transition
  kGamePsTouchFilter = 21,   // the touch image's ink where the stage is
};

class GameShaderSet {
 public:
  static constexpr int32_t kVertexShaderCount = 14;
  static constexpr int32_t kPixelShaderCount = 22;
  static constexpr int32_t kItemCount = kVertexShaderCount + kPixelShaderCount;

  GameShaderSet(const GameShaderSet&) = delete;
  GameShaderSet& operator=(const GameShaderSet&) = delete;

  // Entry n; null outside the range and for a shader whose image did not read.
  Kt2VertexShader* GetVertexShader(int32_t n) const;
  Kt2PixelShader* GetPixelShader(int32_t n) const;

 private:
  friend void CreateGameShaderSet();
  friend void ReleaseGameShaderSet();
  GameShaderSet() = default;
  ~GameShaderSet();

  // The 36 items: the vertex shaders, then the pixel shaders.
  Kt2VertexShader* vertex_shaders_[kVertexShaderCount] = {};
  Kt2PixelShader* pixel_shaders_[kPixelShaderCount] = {};
};

// Makes the set unless it exists (a second call leaves it in place): every
// shader item set up from its stored image under the package manager's
// resource lock, the lock under which loaded resources are set up. A shader
// whose image does not read stays null and is logged.
void CreateGameShaderSet();
// The set; null until CreateGameShaderSet.
GameShaderSet* GetGameShaderSet();
// Entry n of the vertex (0 to 12) or pixel (0 to 20) shaders; null while the
// set does not exist and outside the range. Lock-free.
Kt2VertexShader* GetGameVertexShader(int32_t n);
Kt2PixelShader* GetGamePixelShader(int32_t n);
// Gives the set up (tests and tools; the game keeps it for the whole run).
void ReleaseGameShaderSet();
