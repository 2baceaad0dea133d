#include "srd_item_text.h"

#include <cstdarg>
#include <cstdio>

#include "resource/model_data.h"
#include "resource/shader.h"
#include "resource/texture.h"
#include "resource/vertex_buffer.h"

namespace {

std::string Quoted(const char* name) {
  if (name == nullptr) return "-";
  std::string text(1, '"');
  text.append(name);
  text.push_back('"');
  return text;
}

// Up to `shown` names of a list, then how many more.
template <typename Get>
std::string NameList(uint32_t count, Get get, uint32_t shown = 6) {
  std::string text;
  for (uint32_t i = 0; i < count && i < shown; ++i) {
    if (i > 0) text += ' ';
    text += Quoted(get(i));
  }
  if (count > shown) text += " +" + std::to_string(count - shown);
  return text.empty() ? "-" : text;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char line[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof(line), format, arguments);
  va_end(arguments);
  return line;
}

std::string TextureText(const Kt2Texture& t) {
  std::string text = "texture " + SrdFormatName(t.GetFormatId());
  if (t.GetFlags() & kKt2TextureSrgb) text += " srgb";
  text += Format(", %u x %u, mips %u, ", t.GetWidth(), t.GetHeight(), t.GetMipCount());
  text += t.IsCube() ? "cube" : "array 1";
  return text;
}

std::string ShaderText(const char* kind, const Kt2Shader& s) {
  const Kt2ByteCodeKind code = s.GetByteCodeKind();
  const char* code_name = code == Kt2ByteCodeKind::kSpirv ? "SPIR-V" : code == Kt2ByteCodeKind::kDxbc ? "DXBC" : "?";
  return Format("%s: %s code %u bytes, inputs %u, outputs %u, constants %u ", kind, code_name, s.GetByteCodeSize(),
                s.GetInputCount(), s.GetOutputCount(), s.GetConstantCount()) +
         NameList(s.GetConstantCount(), [&](uint32_t i) { return s.GetConstants()[i].name; }) +
         Format(", textures %u ", s.GetTextureCount()) +
         NameList(s.GetTextureCount(), [&](uint32_t i) { return s.GetTextures()[i].name; });
}

std::string MeshText(const Kt2ModelMeshData& m) {
  return "mesh: vertex buffer " + Quoted(m.GetVertexBufferName()) + ", material " + Quoted(m.GetMaterialName()) +
         Format(", textures %u ", m.GetTextureNameCount()) +
         NameList(m.GetTextureNameCount(), [&](uint32_t i) { return m.GetTextureNames()[i]; }) +
         Format(", second names %u, texture pairs %u", m.GetSecondNameCount(), m.GetTexturePairCount()) +
         (m.IsDoubleSided() ? ", double-sided" : "");
}

std::string MaterialText(const Kt2ModelMaterialData& m) {
  return "material: vertex shader " + Quoted(m.GetVertexShaderName()) + ", pixel shader " +
         Quoted(m.GetPixelShaderName()) + Format(", textures %u ", m.GetTexturePairCount()) +
         NameList(m.GetTexturePairCount(), [&](uint32_t i) { return m.GetTexturePair(i)->first; });
}

std::string SkeletonText(const Kt2ModelSkeletonData& s) {
  return Format("skeleton: bones %u, depth %u, ", s.GetBoneCount(), s.GetMaxDepth()) +
         NameList(s.GetBoneCount(), [&](uint32_t i) { return s.GetBone(i)->name; });
}

std::string AnimationText(const Kt2ModelAnimationData& a) {
  return Format("animation: %g s, tracks %u (translation %u, rotation %u, scale %u, kind 3 %u), events %u",
                double(a.GetDuration()), a.GetTrackCount(), a.GetTrackCount(0), a.GetTrackCount(1),
                a.GetTrackCount(2), a.GetTrackCount(3), a.GetEventCount());
}

std::string SceneTreeText(const Kt2ModelSceneTreeData& t) {
  return Format("scene tree: nodes %u, depth %u, links %u (meshes %u, lights %u), ", t.GetNodeCount(),
                t.GetDeepestLevel(), t.GetLinkTotal(), t.GetMeshLinkCount(), t.GetLightLinkCount()) +
         NameList(t.GetNodeCount(), [&](uint32_t i) { return t.GetNode(i)->name; });
}

std::string ClothText(const Kt2ModelClothData& c) {
  return Format("cloth: %u x %u particles, collisions %u, root bone ", c.GetColumns(), c.GetRows(),
                c.GetCollisionCount()) +
         Quoted(c.GetRootBoneName());
}

std::string VolumeTreeText(const Kt2ModelVolumeTreeData& v) {
  return Format("volume tree: nodes %u, collision links %u", v.GetNodeCount(), v.GetLinkCount());
}

}  // namespace

std::string SrdFormatName(uint32_t formatId) {
  static const char* const kNames[kKt2FormatCount] = {
      nullptr, "bgra8",  "b5g6r5", nullptr, "b5g5r5a1", nullptr, "d24s8", "r24x8", "r8",    "r16",
      "d16",   nullptr,  "r32f",  "rgba16f", "rgba32f", "bc1",  "bc2",   "bc3",   "bc1",   "bc3",
      "bc5",   nullptr,  "bc4",   "rgba8", nullptr,    nullptr, nullptr, "r8",    "rg8",   "bc7"};
  if (formatId < kKt2FormatCount && kNames[formatId] != nullptr) return kNames[formatId];
  return "format " + std::to_string(formatId);
}

std::string SrdItemText(const Kt2ResourceItem& item) {
  switch (item.GetTypeId()) {
    case kKt2TypeTexture:
      return TextureText(static_cast<const Kt2Texture&>(item));
    case kKt2TypeVertexBuffer: {
      const auto& v = static_cast<const Kt2VertexBuffer&>(item);
      return Format("vertex buffer: %u vertices, %d elements, %d streams, %d index records, %s, attributes %d",
                    v.GetVertexCount(), v.GetElementCount(), v.GetStreamCount(), v.GetIndexRecordCount(),
                    Kt2VertexBuffer::GetPrimitiveName(v.GetPrimitiveType()), v.GetAttributeCount());
    }
    case kKt2TypeVertexShader:
      return ShaderText("vertex shader", static_cast<const Kt2Shader&>(item));
    case kKt2TypePixelShader:
      return ShaderText("pixel shader", static_cast<const Kt2Shader&>(item));
    case kKt2TypeComputeShader:
      return ShaderText("compute shader", static_cast<const Kt2Shader&>(item));
    case kKt2TypeTextureInfo: {
      const auto& t = static_cast<const Kt2ModelTextureInfoData&>(item);
      return Format("texture info: textures %u ", t.GetTextureNameCount()) +
             NameList(t.GetTextureNameCount(), [&](uint32_t i) { return t.GetTextureName(i); });
    }
    case kKt2TypeMaterial:
      return MaterialText(static_cast<const Kt2ModelMaterialData&>(item));
    case kKt2TypeMesh:
      return MeshText(static_cast<const Kt2ModelMeshData&>(item));
    case kKt2TypeScene: {
      const auto& s = static_cast<const Kt2ModelSceneData&>(item);
      return Format("scene: first list %u, second list %u", s.GetFirstCount(), s.GetSecondCount());
    }
    case kKt2TypeSceneTree:
      return SceneTreeText(static_cast<const Kt2ModelSceneTreeData&>(item));
    case kKt2TypeSkeleton:
      return SkeletonText(static_cast<const Kt2ModelSkeletonData&>(item));
    case kKt2TypeAnimation:
      return AnimationText(static_cast<const Kt2ModelAnimationData&>(item));
    case kKt2TypeCollisionMesh: {
      const auto& c = static_cast<const Kt2ModelCollisionMeshData&>(item);
      return Format("collision mesh: kind %d, shapes %u, meshes %u", c.GetKind(), c.GetShapeCount(),
                    c.GetMeshRecordCount());
    }
    case kKt2TypeLight: {
      static const char* const kKinds[] = {"none", "ambient", "directional", "point", "spot"};
      const auto& l = static_cast<const Kt2ModelLightData&>(item);
      const int32_t kind = l.GetKind();
      return Format("light: %s, colour %06X, intensity %g", kind >= 0 && kind <= 4 ? kKinds[kind] : "?",
                    l.GetColor() & 0xFFFFFF, double(l.GetIntensity()));
    }
    case kKt2TypeCloth:
      return ClothText(static_cast<const Kt2ModelClothData&>(item));
    case kKt2TypeVolumeTree:
      return VolumeTreeText(static_cast<const Kt2ModelVolumeTreeData&>(item));
    default:
      return Format("item of type %d, attributes %d", item.GetTypeId(), item.GetAttributeCount());
  }
}
