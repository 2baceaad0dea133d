#pragma once
// The item factory of an engine model: one creating operation per item class.
// The game's models supply a factory of their own whose items derive from
// these; the engine's default factory makes the plain classes.
#include <cstdint>

class Kt2ModelTexture;
class Kt2ModelTextureInfo;
class Kt2ModelVertexBuffer;
class Kt2ModelVertexShader;
class Kt2ModelPixelShader;
class Kt2ModelScene;
class Kt2ModelMaterial;
class Kt2ModelMesh;
class Kt2ModelSceneTree;
class Kt2ModelSkeleton;
class Kt2ModelCollisionMesh;
class Kt2ModelLight;
class Kt2ModelCloth;
class Kt2ModelVolumeTree;

// Each operation returns a new, default-constructed item, or null when memory runs out.
class Kt2IModelItemFactory {
 public:
  virtual ~Kt2IModelItemFactory() = default;
  virtual Kt2ModelTexture* CreateTexture() = 0;
  virtual Kt2ModelTextureInfo* CreateTextureInfo() = 0;
  virtual Kt2ModelVertexBuffer* CreateVertexBuffer() = 0;
  virtual Kt2ModelVertexShader* CreateVertexShader() = 0;
  virtual Kt2ModelPixelShader* CreatePixelShader() = 0;
  virtual Kt2ModelScene* CreateScene() = 0;
  virtual Kt2ModelMaterial* CreateMaterial() = 0;
  virtual Kt2ModelMesh* CreateMesh() = 0;
  virtual Kt2ModelSceneTree* CreateSceneTree() = 0;
  virtual Kt2ModelSkeleton* CreateSkeleton() = 0;
  virtual Kt2ModelCollisionMesh* CreateCollisionMesh() = 0;
  virtual Kt2ModelLight* CreateLight() = 0;
  virtual Kt2ModelCloth* CreateCloth() = 0;
  virtual Kt2ModelVolumeTree* CreateVolumeTree() = 0;
};

class Kt2ModelItemFactory : public Kt2IModelItemFactory {
 public:
  // The one process-wide default factory, made on first request.
  static Kt2ModelItemFactory* GetDefault();

  Kt2ModelTexture* CreateTexture() override;
  Kt2ModelTextureInfo* CreateTextureInfo() override;
  Kt2ModelVertexBuffer* CreateVertexBuffer() override;
  Kt2ModelVertexShader* CreateVertexShader() override;
  Kt2ModelPixelShader* CreatePixelShader() override;
  Kt2ModelScene* CreateScene() override;
  Kt2ModelMaterial* CreateMaterial() override;
  Kt2ModelMesh* CreateMesh() override;
  // Scene trees with no per-node user data.
  Kt2ModelSceneTree* CreateSceneTree() override;
  Kt2ModelSkeleton* CreateSkeleton() override;
  Kt2ModelCollisionMesh* CreateCollisionMesh() override;
  Kt2ModelLight* CreateLight() override;
  Kt2ModelCloth* CreateCloth() override;
  Kt2ModelVolumeTree* CreateVolumeTree() override;
};
