#pragma once
// The sea's look: its three shaders (written in HLSL under shaders/), the
// surface's vertex declaration, the 144-byte parameters a map's sea record
// carries, the two scrolling animation offsets and the two normal maps.
// MapSea records its passes with it; the model sea renderer sets the same
// constants before it draws the sea models.
#include <cstddef>
#include <cstdint>

struct KtEnv;
struct KtMatrix;
struct KtPassNode;
struct KtRenderTarget;
class Kt2PixelShader;
class Kt2ResourceFile;
class Kt2Texture;
class Kt2VertexDeclaration;
class Kt2VertexShader;

// Copied whole from the map's sea record; the comments give the values at creation.
struct MapSeaParams {
  float blend;                  // "g_fBlend": 0.5
  float height;                 // y of the water plane and of the mirror plane: 0
  float distortion_strength;    // "g_fDistStr": 0.016
  float specular_power;         // "g_fSpecPower": 130
  float width;                  // x extent of the surface quad: 1600
  float depth;                  // z extent: 1600
  float unused0[2];
  float water_color[4];         // "g_vWaterColor": 1, 1, 1, 1
  float specular_direction[3];  // world space, turned into "g_vSpecDir": -0.3, 0.3, 0.8
  float tiling[2];              // "g_vTiling": 90, 90
  float animation_speed1[2];    // added to animation offset 1 each frame: 0.0005, 0.0005
  float tiling2[2];             // "g_vTiling2": 90, 90
  float animation_speed2[2];    // added to animation offset 2: -0.0012, 0.001
  float reflect_amount;         // "g_fReflectAmount": 0
  float fresnel_power;          // "g_fFresnelPower": 2
  float unused1[3];
  float specular_color[4];      // "g_vSpecColor": 1, 1, 1, 1
  float copy_offset[4];         // "_g_offset" of the refraction copy: 0.005, 0.005, 0, 0
};
static_assert(sizeof(MapSeaParams) == 144, "a map's sea record carries 144 bytes of parameters");
static_assert(offsetof(MapSeaParams, water_color) == 32 && offsetof(MapSeaParams, specular_direction) == 48 &&
              offsetof(MapSeaParams, reflect_amount) == 92 && offsetof(MapSeaParams, specular_color) == 112 &&
              offsetof(MapSeaParams, copy_offset) == 128);

// The parameters at creation.
MapSeaParams MapSeaDefaultParams();

// One vertex of the surface quad (stream 0, 48 bytes).
struct MapSeaSurfaceVertex {
  float position[3];
  uint32_t color;  // 0xFFFFFFFF
  float normal[3];   // 0, 1, 0
  float tangent[3];  // 0, 0, 1
  float uv[2];
};
static_assert(sizeof(MapSeaSurfaceVertex) == 48);

// One vertex of the refraction copy (20 bytes, GetVertexDeclarationP2CT).
struct MapSeaCopyVertex {
  float position[2];  // clip space
  uint32_t color;
  float uv[2];
};
static_assert(sizeof(MapSeaCopyVertex) == 20);

class MapSeaShading {
 public:
  // The names the shaders are made under.
  static constexpr const char* kVertexShaderName = "vertex_shader_sea.vcg";
  static constexpr const char* kPixelShaderName = "pixel_shader_sea.pcg";
  static constexpr const char* kCopyPixelShaderName = "pixel_shader_sea_copy.pcg";

  // The parameters at creation, then CreateShaders.
  MapSeaShading();
  ~MapSeaShading();  // Release
  MapSeaShading(const MapSeaShading&) = delete;
  MapSeaShading& operator=(const MapSeaShading&) = delete;

  // Clears both normal maps, makes the three shaders from their stored blocks
  // (under the package manager's resource lock) and the surface declaration;
  // animation offsets 0, UV scale 1.5. False, with a log line, when any of
  // them could not be made: the draws that need it then record nothing.
  bool CreateShaders();
  // The parameters back to their creation values; the shaders and the
  // declaration go to the deferred release (recorded frames may still use them).
  void Release();

  // The sea constants in `env`'s current render state (the model sea renderer
  // calls this too). "g_vSpecDir" is the specular direction turned into the
  // view space of the state's view matrix.
  void SetConstants(KtEnv* env, float uv_scale, const float animation1[2], const float animation2[2]);
  // Once per frame: each offset component moves on by its speed and wraps into [-1, 1).
  void Advance();

  // The refraction copy: `source` (bound as `source_texture`) into
  // `destination`, without depth, a quad in `node`, recorded in its own
  // pushed state. Nothing without the copy shader.
  void DrawCopy(KtEnv* env, KtPassNode* node, KtRenderTarget* source, Kt2Texture* source_texture,
                KtRenderTarget* destination);
  // The surface quad in `node` with the reflection and refraction textures and
  // the normal maps, into the current colour target and `depth_target` (slot
  // 4). Nothing when neither normal map is set or a shader is missing.
  // `world` null: the identity.
  void DrawSurface(KtEnv* env, KtPassNode* node, void* depth_target, const KtMatrix* world, Kt2Texture* reflection,
                   Kt2Texture* refraction);

  bool HasShaders() const;
  MapSeaParams& params() { return params_; }
  const MapSeaParams& params() const { return params_; }
  void SetParams(const MapSeaParams& params) { params_ = params; }
  const float* animation1() const { return animation1_; }
  const float* animation2() const { return animation2_; }
  float uv_scale() const { return uv_scale_; }
  void SetNormalMap(int32_t index, Kt2ResourceFile* file);  // index 0 or 1; others ignored
  Kt2ResourceFile* GetNormalMap(int32_t index) const;
  Kt2VertexShader* vertex_shader() const { return vertex_shader_; }
  Kt2PixelShader* pixel_shader() const { return pixel_shader_; }
  Kt2PixelShader* copy_shader() const { return copy_shader_; }
  Kt2VertexDeclaration* declaration() const { return declaration_; }

 private:
  void _ReleaseShaders();

  Kt2VertexShader* vertex_shader_ = nullptr;
  Kt2PixelShader* pixel_shader_ = nullptr;
  Kt2PixelShader* copy_shader_ = nullptr;
  Kt2VertexDeclaration* declaration_ = nullptr;
  MapSeaParams params_;
  float animation1_[2] = {0.0f, 0.0f};
  float animation2_[2] = {0.0f, 0.0f};
  float uv_scale_ = 1.5f;
  Kt2ResourceFile* normal_maps_[2] = {nullptr, nullptr};
};
