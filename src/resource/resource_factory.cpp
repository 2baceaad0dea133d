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
    {Kt2Tag("$TXR"), kKt2TypeTexture, Make<Kt2Texture>},
    {Kt2Tag("$VTX"), kKt2TypeVertexBuffer, Make<Kt2VertexBuffer>},
    {Kt2Tag("$VSD"), kKt2TypeVertexShader, Make<Kt2VertexShader>},
    {Kt2Tag("$PSD"), kKt2TypePixelShader, Make<Kt2PixelShader>},
    {Kt2Tag("$CSD"), kKt2TypeComputeShader, Make<Kt2ComputeShader>},
    {Kt2Tag("$TXI"), kKt2TypeTextureInfo, Make<Kt2ModelTextureInfoData>},
    {Kt2Tag("$MAT"), kKt2TypeMaterial, Make<Kt2ModelMaterialData>},
    {Kt2Tag("$MSH"), kKt2TypeMesh, Make<Kt2ModelMeshData>},
    {Kt2Tag("$SCN"), kKt2TypeScene, Make<Kt2ModelSceneData>},
    {Kt2Tag("$TRE"), kKt2TypeSceneTree, Make<Kt2ModelSceneTreeData>},
    {Kt2Tag("$SKL"), kKt2TypeSkeleton, Make<Kt2ModelSkeletonData>},
    {Kt2Tag("$ANM"), kKt2TypeAnimation, Make<Kt2ModelAnimationData>},
    {Kt2Tag("$COL"), kKt2TypeCollisionMesh, Make<Kt2ModelCollisionMeshData>},
    {Kt2Tag("$LGT"), kKt2TypeLight, Make<Kt2ModelLightData>},
    {Kt2Tag("$CLT"), kKt2TypeCloth, Make<Kt2ModelClothData>},
    {Kt2Tag("$VTR"), kKt2TypeVolumeTree, Make<Kt2ModelVolumeTreeData>},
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
