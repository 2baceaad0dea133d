#include "model/kt2_model_item_factory.h"

#include <new>

#include "model/kt2_model_items.h"
#include "model/kt2_model_mesh.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree.h"

Kt2ModelItemFactory* Kt2ModelItemFactory::GetDefault() {
  static Kt2ModelItemFactory factory;
  return &factory;
}

Kt2ModelTexture* Kt2ModelItemFactory::CreateTexture() { return new (std::nothrow) Kt2ModelTexture(); }
Kt2ModelTextureInfo* Kt2ModelItemFactory::CreateTextureInfo() { return new (std::nothrow) Kt2ModelTextureInfo(); }
Kt2ModelVertexBuffer* Kt2ModelItemFactory::CreateVertexBuffer() { return new (std::nothrow) Kt2ModelVertexBuffer(); }
Kt2ModelVertexShader* Kt2ModelItemFactory::CreateVertexShader() { return new (std::nothrow) Kt2ModelVertexShader(); }
Kt2ModelPixelShader* Kt2ModelItemFactory::CreatePixelShader() { return new (std::nothrow) Kt2ModelPixelShader(); }
Kt2ModelScene* Kt2ModelItemFactory::CreateScene() { return new (std::nothrow) Kt2ModelScene(); }
Kt2ModelMaterial* Kt2ModelItemFactory::CreateMaterial() { return new (std::nothrow) Kt2ModelMaterial(); }
Kt2ModelMesh* Kt2ModelItemFactory::CreateMesh() { return new (std::nothrow) Kt2ModelMesh(); }
Kt2ModelSceneTree* Kt2ModelItemFactory::CreateSceneTree() { return new (std::nothrow) Kt2ModelSceneTree(0); }
Kt2ModelSkeleton* Kt2ModelItemFactory::CreateSkeleton() { return new (std::nothrow) Kt2ModelSkeleton(); }
Kt2ModelCollisionMesh* Kt2ModelItemFactory::CreateCollisionMesh() {
  return new (std::nothrow) Kt2ModelCollisionMesh();
}
Kt2ModelLight* Kt2ModelItemFactory::CreateLight() { return new (std::nothrow) Kt2ModelLight(); }
Kt2ModelCloth* Kt2ModelItemFactory::CreateCloth() { return new (std::nothrow) Kt2ModelCloth(); }
Kt2ModelVolumeTree* Kt2ModelItemFactory::CreateVolumeTree() { return new (std::nothrow) Kt2ModelVolumeTree(); }
