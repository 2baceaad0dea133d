#include "resource/resource_factory.h"

#include <new>

#include "resource/model_data.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"
#include "resource/texture.h"
#include "resource/vertex_buffer.h"
#include "kernel/resource_block.h"

Kt2ResourceFactory* Kt2ResourceFactory::GetInstance() {
  static Kt2ResourceFactory factory;
  return &factory;
}

Kt2ResourceItem* Kt2ResourceFactory::Create(const uint8_t* block) {
  if (block == nullptr) return nullptr;
  return CreateForTag(Kt2ResourceBlock::GetTag(block));
}

namespace {

template <class T>
Kt2ResourceItem* Make() {
  return new (std::nothrow) T;
}

const struct {
  uint32_t tag;
  int32_t type;
  Kt2ResourceItem* (*create)();
} kTable[] = {
    {kKt2TagTexture, kKt2TypeTexture, Make<Kt2Texture>},
    {kKt2TagVertexBuffer, kKt2TypeVertexBuffer, Make<Kt2VertexBuffer>},
    {kKt2TagVertexShader, kKt2TypeVertexShader, Make<Kt2VertexShader>},
    {kKt2TagPixelShader, kKt2TypePixelShader, Make<Kt2PixelShader>},
    {kKt2TagComputeShader, kKt2TypeComputeShader, Make<Kt2ComputeShader>},
    {kKt2TagTextureInfo, kKt2TypeTextureInfo, Make<Kt2ModelTextureInfoData>},
    {kKt2TagMaterial, kKt2TypeMaterial, Make<Kt2ModelMaterialData>},
    {kKt2TagMesh, kKt2TypeMesh, Make<Kt2ModelMeshData>},
    {kKt2TagScene, kKt2TypeScene, Make<Kt2ModelSceneData>},
    {kKt2TagSceneTree, kKt2TypeSceneTree, Make<Kt2ModelSceneTreeData>},
    {kKt2TagSkeleton, kKt2TypeSkeleton, Make<Kt2ModelSkeletonData>},
    {kKt2TagAnimation, kKt2TypeAnimation, Make<Kt2ModelAnimationData>},
    {kKt2TagCollisionMesh, kKt2TypeCollisionMesh, Make<Kt2ModelCollisionMeshData>},
    {kKt2TagLight, kKt2TypeLight, Make<Kt2ModelLightData>},
    {kKt2TagCloth, kKt2TypeCloth, Make<Kt2ModelClothData>},
    {kKt2TagVolumeTree, kKt2TypeVolumeTree, Make<Kt2ModelVolumeTreeData>},
};

}  // namespace

Kt2ResourceItem* Kt2ResourceFactory::CreateForTag(uint32_t tag) {
  for (const auto& row : kTable) {
    if (row.tag == tag) return row.create();
  }
  return nullptr;
}

int32_t Kt2ResourceFactory::GetTypeForTag(uint32_t tag) {
  for (const auto& row : kTable) {
    if (row.tag == tag) return row.type;
  }
  return -1;
}
