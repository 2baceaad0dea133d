#pragma once
// The shaders and meshes shared by all lights of one kind. A light asks its
// resource which shaders and which mesh to use for a pass (0 the light pass,
// 1 the volume view), a mode (0 full screen, 1 volume) and a shader variant;
// the answers come from fixed tables made in the constructor. The meshes are
// small procedural shapes in unit size (a sphere, a cone, a capped cylinder)
// that each kind scales and places; the two scales make the faceted mesh
// enclose the ideal shape.
#include <cstdint>
#include <vector>

// Primitive codes of the graphics core.
enum : int32_t {
  kKtLightPrimitiveLineStrip = 3,
  kKtLightPrimitiveTriangleStrip = 5,
  kKtLightPrimitiveTriangleFan = 6,
  kKtLightPrimitiveRectList = 8,
};

// Cuts a strip or a fan.
constexpr uint16_t kKtLightStripCut = 0xFFFF;

// Built-in shaders the light passes use (indices of the engine's tables).
enum : int32_t {
  kKtLightVertexShaderFull = 56,    // "kt_vertex_shader_light_full.vcg"
  kKtLightVertexShaderVolume = 57,  // "kt_vertex_shader_light_volume.vcg"
  kKtLightVertexShaderScreen = 4,   // "kt_vertex_shader_n_c_p_pc.vcg"
  kKtLightVertexShaderWire = 14,    // "kt_vertex_shader_l_lc_p_pc.vcg"
  kKtLightPixelShaderFlat = 0,      // "kt_pixel_shader_n_n_c_1.pcg"
};

// A pixel shader of a light pass: one of the resource's own (normal, smooth,
// edge normal, edge smooth in that order) or a built-in one.
struct Kt2LightPixelShaderRef {
  int32_t own;      // index into the resource's own shaders, -1 for a built-in one
  int32_t builtin;  // built-in index when own is -1
  bool operator==(const Kt2LightPixelShaderRef&) const = default;
};

// Positions only (x, y, z: stride 12), 16-bit indices; no indices means the
// whole vertex list is drawn.
struct Kt2LightMesh {
  int32_t primitive = kKtLightPrimitiveRectList;
  std::vector<float> vertices;
  std::vector<uint16_t> indices;
  uint32_t GetVertexCount() const { return static_cast<uint32_t>(vertices.size() / 3); }
};

// The two screen meshes the module owns: 0 the full-screen quad (at the far
// plane's depth), 1 the frame drawn by the volume view.
void CreateLightScreenGeometry();
void DestroyLightScreenGeometry();
// Null outside CreateLightScreenGeometry .. DestroyLightScreenGeometry.
const Kt2LightMesh* GetLightScreenGeometry(int32_t entry);

class Kt2LightResource {
 public:
  virtual ~Kt2LightResource() = default;
  virtual float GetVolumeScale() const = 0;
  virtual float GetBoundScale() const = 0;
  virtual int32_t GetVertexShader(int32_t pass, int32_t mode, int32_t variant) const = 0;
  virtual Kt2LightPixelShaderRef GetPixelShader(int32_t pass, int32_t mode, int32_t variant) const = 0;
  virtual int32_t GetPrimitiveType(int32_t pass, int32_t mode, int32_t variant) const = 0;
  virtual const float* GetVertexData(int32_t pass, int32_t mode, int32_t variant) const = 0;
  virtual uint16_t GetVertexStride(int32_t pass, int32_t mode, int32_t variant) const = 0;
  virtual uint32_t GetVertexCount(int32_t pass, int32_t mode, int32_t variant) const = 0;
  virtual const uint16_t* GetIndexData(int32_t pass, int32_t mode, int32_t variant) const = 0;
  virtual uint32_t GetIndexCount(int32_t pass, int32_t mode, int32_t variant) const = 0;
  // Number of the resource's own pixel shaders (1, 2 or 4).
  virtual int32_t GetOwnPixelShaderCount() const = 0;
};

// The common table work of the seven kinds. A mesh answer outside the
// tables (a pass or mode other than 0 and 1, a variant past the own shaders)
// is the full-screen quad with the first own shader: never a read past a table.
class _Kt2LightTableResource : public Kt2LightResource {
 public:
  float GetVolumeScale() const override { return volume_scale_; }
  float GetBoundScale() const override { return bound_scale_; }
  int32_t GetVertexShader(int32_t pass, int32_t mode, int32_t variant) const override;
  Kt2LightPixelShaderRef GetPixelShader(int32_t pass, int32_t mode, int32_t variant) const override;
  int32_t GetPrimitiveType(int32_t pass, int32_t mode, int32_t variant) const override;
  const float* GetVertexData(int32_t pass, int32_t mode, int32_t variant) const override;
  uint16_t GetVertexStride(int32_t, int32_t, int32_t) const override { return 12; }
  uint32_t GetVertexCount(int32_t pass, int32_t mode, int32_t variant) const override;
  const uint16_t* GetIndexData(int32_t pass, int32_t mode, int32_t variant) const override;
  uint32_t GetIndexCount(int32_t pass, int32_t mode, int32_t variant) const override;
  int32_t GetOwnPixelShaderCount() const override { return own_shaders_; }

  // The kind's own meshes (empty for the screen kinds).
  const Kt2LightMesh& GetSolidMesh() const { return solid_; }
  const Kt2LightMesh& GetWireMesh() const { return wire_; }

 protected:
  explicit _Kt2LightTableResource(int32_t own_shaders) : own_shaders_(own_shaders) {}
  // The mesh of a table index: 0..3 as pass * 2 + mode (screen kinds: pass).
  const Kt2LightMesh* _Mesh(int32_t pass, int32_t mode) const;
  int32_t _TableIndex(int32_t pass, int32_t mode) const;

  bool screen_ = false;
  int32_t own_shaders_;
  Kt2LightMesh solid_;
  Kt2LightMesh wire_;
  float volume_scale_ = 1.0f;
  float bound_scale_ = 1.0f;
};

class Kt2LightAmbientResource : public _Kt2LightTableResource {
 public:
  Kt2LightAmbientResource();
};
class Kt2LightDirectionalResource : public _Kt2LightTableResource {
 public:
  Kt2LightDirectionalResource();
};
class Kt2LightPointResource : public _Kt2LightTableResource {
 public:
  Kt2LightPointResource(int32_t slices, int32_t stacks);
};
class Kt2LightSpotResource : public _Kt2LightTableResource {
 public:
  explicit Kt2LightSpotResource(int32_t segments);
};
class Kt2LightSpotProjectorResource : public _Kt2LightTableResource {
 public:
  explicit Kt2LightSpotProjectorResource(int32_t segments);
};
class Kt2LightCylinderResource : public _Kt2LightTableResource {
 public:
  explicit Kt2LightCylinderResource(int32_t segments);
};
class Kt2LightDirectionalRadialResource : public _Kt2LightTableResource {
 public:
  explicit Kt2LightDirectionalRadialResource(int32_t segments);
};

// The module's shared resource of an engine light kind (0 ambient ..
// 6 spot projector); null outside the "Light" module's lifetime or for an
// unknown kind.
Kt2LightResource* GetLightResource(int32_t kind);
