#include "model/model_vertex_declaration_manager.h"

#include <cstring>
#include <new>
#include <string>

#include "graphics/video_resource_manager.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"
#include "model/model_shaders.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"
#include "resource/vertex_buffer.h"

namespace {

// Shader semantic code (0-15) -> vertex-buffer usage searched, declaration usage written.
constexpr int32_t kSearched[16] = {0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 0, 0, 0, 0, 0, 0};
constexpr int32_t kDeclared[16] = {0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 0, 0, 0, 11};
// Usages whose elements the skinning writes: position, normal, tangent, binormal.
constexpr uint32_t kSkinnedUsages = 0x66;

struct Record {
  bool from_skin = false;
  const Kt2VertexBufferElement* element = nullptr;
  int32_t usage = 0;
  int32_t usage_index = 0;
  const char* slot_name = nullptr;
  const char* uv_set_name = nullptr;
};

bool SameName(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

const Kt2VertexBufferElement* FindElement(const Kt2VertexBuffer* buffer, int32_t usage, int32_t usageIndex,
                                          const char* name) {
  if (buffer == nullptr) return nullptr;
  for (int32_t i = 0; i < buffer->GetElementCount(); ++i) {
    const Kt2VertexBufferElement& e = buffer->GetElements()[i];
    if (e.usage != usage) continue;
    if (name != nullptr ? SameName(e.name, name) : e.usage_index == usageIndex) return &e;
  }
  return nullptr;
}

uint32_t StreamStride(const Kt2VertexBuffer* buffer, int32_t stream) {
  return stream >= 0 && stream < buffer->GetStreamCount() ? buffer->GetStreams()[stream].stride : 0;
}

void DeleteDeclaration(void* declaration) { delete static_cast<MvDecl*>(declaration); }

}  // namespace

Kt2ModelVertexDeclarationManager::Kt2ModelVertexDeclarationManager() { cache_.Init(); }

Kt2ModelVertexDeclarationManager::~Kt2ModelVertexDeclarationManager() {
  cache_.ForEach([](const uint32_t*, void** value, void*) { delete static_cast<MvDecl*>(*value); }, nullptr);
  cache_.Clear();
}

void Kt2ModelVertexDeclarationManager::Create() {
  if (instance_ == nullptr) instance_ = new (std::nothrow) Kt2ModelVertexDeclarationManager;
}

void Kt2ModelVertexDeclarationManager::Destroy() {
  delete instance_;
  instance_ = nullptr;
}

int32_t Kt2ModelVertexDeclarationManager::SearchedUsage(int32_t code) { return code >= 0 && code < 16 ? kSearched[code] : 0; }
int32_t Kt2ModelVertexDeclarationManager::DeclaredUsage(int32_t code) { return code >= 0 && code < 16 ? kDeclared[code] : 0; }

int32_t Kt2ModelVertexDeclarationManager::SamplerTexcoordIndex(const char* binding) {
  const char* at = binding != nullptr ? std::strstr(binding, "TEXCOORD") : nullptr;
  if (at == nullptr) return 0;
  at += 8;
  int32_t index = 0;
  for (; *at >= '0' && *at <= '9' && index < 100; ++at) index = index * 10 + (*at - '0');
  return index;
}

uint32_t Kt2ModelVertexDeclarationManager::GetCachedCount() const {
  std::lock_guard<std::mutex> hold(cache_lock_);
  uint32_t count = 0;
  const_cast<KtBTreeBase&>(cache_).ForEach([](const uint32_t*, void**, void* user) { ++*static_cast<uint32_t*>(user); },
                                           &count);
  return count;
}

MvDecl* Kt2ModelVertexDeclarationManager::GetDeclaration(const Kt2VertexBuffer* buffer, uint32_t influences,
                                                        const Kt2VertexShader* vs, const Kt2PixelShader* ps,
                                                        const Kt2ModelUvSet* uvSets, int32_t uvSetCount,
                                                        const Kt2VertexBuffer* skinned, Kt2ModelStreamSource* streams,
                                                        int32_t* streamCount) {
  if (streamCount != nullptr) *streamCount = 0;
  if (buffer == nullptr || vs == nullptr) return nullptr;
  const bool skinning = influences != 0 && skinned != nullptr;
  auto source = [&](int32_t usage) {
    return skinning && usage >= 0 && usage < 32 && ((kSkinnedUsages >> usage) & 1) ? skinned : buffer;
  };
  std::vector<Record> records;
  const Kt2ShaderElement* inputs = vs->GetInputs();
  const uint32_t input_count = vs->GetInputCount();
  // First every input but tangents and binormals: those may follow a normal
  // map's texture coordinates, known only after this pass.
  for (uint32_t i = 0; i < input_count; ++i) {
    const int32_t searched = SearchedUsage(inputs[i].usage);
    if (searched == kKt2VertexUsageTangent || searched == kKt2VertexUsageBinormal) continue;
    const int32_t v = inputs[i].usage_index;
    const Kt2VertexBuffer* from = source(searched);
    Record r;
    r.from_skin = from != buffer;
    r.usage = DeclaredUsage(inputs[i].usage);
    r.usage_index = v;
    if (searched == kKt2VertexUsageTexcoord && ps != nullptr) {
      // The sampler reading set v names the slot; the mesh's UV-set pairs name the set.
      for (uint32_t s = 0; s < ps->GetTextureCount() && r.slot_name == nullptr; ++s) {
        if (SamplerTexcoordIndex(ps->GetTextures()[s].binding) == v) r.slot_name = ps->GetTextures()[s].name;
      }
      for (int32_t u = 0; u < uvSetCount && r.slot_name != nullptr && r.uv_set_name == nullptr; ++u) {
        if (SameName(uvSets[u].slot_name, r.slot_name)) r.uv_set_name = uvSets[u].uv_set_name;
      }
      if (r.uv_set_name != nullptr) r.element = FindElement(from, searched, 0, r.uv_set_name);
    }
    if (r.element == nullptr) r.element = FindElement(from, searched, v, nullptr);
    if (r.element != nullptr) records.push_back(r);
  }
  const Record* normal_map = nullptr;
  for (const Record& r : records) {
    if (normal_map == nullptr && r.uv_set_name != nullptr && r.slot_name != nullptr &&
        std::strncmp(r.slot_name, "NORMALMAP", 9) == 0)
      normal_map = &r;
  }
  const char* normal_map_uv = normal_map != nullptr ? normal_map->uv_set_name : nullptr;
  for (uint32_t i = 0; i < input_count; ++i) {
    const int32_t searched = SearchedUsage(inputs[i].usage);
    if (searched != kKt2VertexUsageTangent && searched != kKt2VertexUsageBinormal) continue;
    const Kt2VertexBuffer* from = source(searched);
    Record r;
    r.from_skin = from != buffer;
    r.usage = DeclaredUsage(inputs[i].usage);
    r.usage_index = inputs[i].usage_index;
    if (normal_map_uv != nullptr) r.element = FindElement(from, searched, 0, normal_map_uv);
    if (r.element == nullptr) r.element = FindElement(from, searched, r.usage_index, nullptr);
    if (r.element != nullptr) records.push_back(r);
  }
  if (records.empty()) return nullptr;

  // Stream slots: the skinning output first, then the mesh streams used, ascending.
  bool any_skin = false;
  uint32_t mesh_streams = 0;
  for (const Record& r : records) {
    if (r.from_skin)
      any_skin = true;
    else if (r.element->stream < 32)
      mesh_streams |= 1u << r.element->stream;
  }
  std::vector<uint32_t> strides;
  int32_t slot_of[32];
  if (any_skin) strides.push_back(StreamStride(skinned, 0));
  int32_t sources = 0;
  for (int32_t s = 0; s < 32; ++s) {
    slot_of[s] = -1;
    if (!(mesh_streams & (1u << s))) continue;
    if (sources >= kMaxStreamSources) {
      KtLog(KtLogLevel::kError, "model: a mesh uses more than %d vertex streams", kMaxStreamSources);
      return nullptr;
    }
    slot_of[s] = int32_t(strides.size());
    strides.push_back(StreamStride(buffer, s));
    if (streams != nullptr) streams[sources] = {buffer, s};
    ++sources;
  }
  if (streamCount != nullptr) *streamCount = sources;
  std::vector<uint32_t> words;
  for (const Record& r : records) {
    words.push_back(r.from_skin ? 0u : uint32_t(slot_of[r.element->stream]));
    words.push_back(uint32_t(r.usage));
    words.push_back(uint32_t(r.usage_index));
    words.push_back(r.element->offset);
    words.push_back(uint32_t(r.element->format));
  }
  return _Share(words, strides, buffer->GetVertexCount());
}

MvDecl* Kt2ModelVertexDeclarationManager::GetSkinningDeclaration(const Kt2VertexBuffer* buffer, uint32_t influences,
                                                                 Kt2VertexShader** vertexShader,
                                                                 KtD3DResourceGeometryShader** geometryShader,
                                                                 Kt2ModelStreamSource* streams, int32_t* streamCount) {
  if (vertexShader != nullptr) *vertexShader = nullptr;
  if (geometryShader != nullptr) *geometryShader = nullptr;
  if (streamCount != nullptr) *streamCount = 0;
  if (buffer == nullptr) return nullptr;
  std::string letters;
  std::vector<const Kt2VertexBufferElement*> used;
  for (int32_t i = 0; i < buffer->GetElementCount(); ++i) {
    const Kt2VertexBufferElement& e = buffer->GetElements()[i];
    const char letter = e.usage == kKt2VertexUsagePosition   ? 'p'
                        : e.usage == kKt2VertexUsageNormal   ? 'n'
                        : e.usage == kKt2VertexUsageTangent  ? 't'
                        : e.usage == kKt2VertexUsageBinormal ? 'b'
                                                             : '\0';
    if (letter != '\0') {
      if (letters.size() >= 31) continue;
      letters += letter;
    } else if (e.usage != kKt2VertexUsageBlendweight && e.usage != kKt2VertexUsageBlendindex) {
      continue;
    }
    used.push_back(&e);
  }
  if (vertexShader != nullptr) *vertexShader = Kt2ModelShaders::GetSkinningVertexShader(influences, letters.c_str());
  if (geometryShader != nullptr)
    *geometryShader = Kt2ModelShaders::GetSkinningGeometryShader(influences, letters.c_str());
  if (used.empty()) return nullptr;
  uint32_t mask = 0;
  for (const Kt2VertexBufferElement* e : used) mask |= e->stream < 32 ? 1u << e->stream : 0;
  std::vector<uint32_t> strides;
  int32_t slot_of[32];
  for (int32_t s = 0; s < 32; ++s) {
    slot_of[s] = -1;
    if (!(mask & (1u << s))) continue;
    if (int32_t(strides.size()) >= kMaxStreamSources) return nullptr;
    slot_of[s] = int32_t(strides.size());
    if (streams != nullptr) streams[strides.size()] = {buffer, s};
    strides.push_back(StreamStride(buffer, s));
  }
  if (streamCount != nullptr) *streamCount = int32_t(strides.size());
  std::vector<uint32_t> words;
  for (const Kt2VertexBufferElement* e : used) {
    if (e->stream >= 32) continue;
    int32_t format = e->format;
    // The skinning reads every element but the weights as four-float values.
    if (e->usage != kKt2VertexUsageBlendweight) {
      if (format == 5 || format == 6 || format == 11) format = 1;
      if (format == 7 || format == 8) format = 2;
    }
    words.push_back(uint32_t(slot_of[e->stream]));
    words.push_back(uint32_t(e->usage == kKt2VertexUsageUser ? 0 : e->usage));
    words.push_back(e->usage_index);
    words.push_back(e->offset);
    words.push_back(uint32_t(format));
  }
  return _Share(words, strides, buffer->GetVertexCount());
}

MvDecl* Kt2ModelVertexDeclarationManager::_Share(const std::vector<uint32_t>& words,
                                                 const std::vector<uint32_t>& strides, uint32_t vertexCount) {
  std::vector<uint8_t> bytes(words.size() * 4 + strides.size() * 4);
  if (!words.empty()) std::memcpy(bytes.data(), words.data(), words.size() * 4);
  if (!strides.empty()) std::memcpy(bytes.data() + words.size() * 4, strides.data(), strides.size() * 4);
  const uint32_t element_bytes = uint32_t(words.size() * 4);
  uint32_t key = KtStringHash(reinterpret_cast<const char*>(bytes.data()), element_bytes);
  key = KtStringHash(reinterpret_cast<const char*>(bytes.data()) + element_bytes, bytes.size() - element_bytes, key);
  std::lock_guard<std::mutex> hold(cache_lock_);
  int32_t found = 0;
  void** slot = cache_.Find(&key, &found);
  MvDecl* hit = found ? static_cast<MvDecl*>(*slot) : nullptr;
  if (hit != nullptr && hit->records == bytes) {
    ++hit->refs;
    return hit;
  }
  const int32_t element_count = int32_t(words.size() / 5);
  auto* decl = new (std::nothrow) MvDecl(element_count, int32_t(strides.size()));
  if (decl == nullptr) return nullptr;
  decl->refs = 1;
  decl->key = key;
  decl->records = bytes;
  for (size_t m = 0; m < strides.size(); ++m) decl->SetStream(int32_t(m), nullptr, strides[m], vertexCount);
  for (int32_t i = 0; i < element_count; ++i) {
    const uint32_t* w = &words[size_t(i) * 5];
    decl->AddElement(int32_t(w[0]), int32_t(w[1]), int32_t(w[2]), int32_t(w[3]), int32_t(w[4]));
  }
  if (decl->Finish() == 0) {
    KtLog(KtLogLevel::kError, "model: a vertex declaration of %d elements could not be made", element_count);
    delete decl;
    return nullptr;
  }
  // Two lists with one key: the second is not shared (a rare collision costs a copy, never a wrong draw).
  if (hit == nullptr) {
    void* value = decl;
    decl->cached = cache_.Insert(&key, &value) == 1;
  }
  return decl;
}

void Kt2ModelVertexDeclarationManager::Release(MvDecl* declaration) {
  if (declaration == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(cache_lock_);
    if (--declaration->refs > 0) return;
    if (declaration->cached) {
      const uint32_t key = declaration->key;
      cache_.Erase(&key);
    }
  }
  KtVideoResourceManager::GetInstance()->ReleaseObject(declaration, &DeleteDeclaration);
}
