#pragma once
// The model renderer's shader capsules on the GX framework: capsules of a
// pixel and a vertex shader program, the pack capsule that would read a shader
// pack, and the repository that would keep them. Nothing in the game makes one
// (its shaders come from resource containers and the embedded sets); they
// exist so that the run-time class tree is complete.
#include <cstdint>

#include "resource/gx_file_capsule.h"
#include "resource/gx_resource_repository.h"

namespace Op {

class FpoResCap : public GX::ResCap {
  GX_RUNTIME_CLASS_DECLARE(FpoResCap);

 public:
  explicit FpoResCap(const char* name) : GX::ResCap(name) {}
  GX::GxRuntimeClass* GetRuntimeClass() const override;
};

class VpoResCap : public GX::ResCap {
  GX_RUNTIME_CLASS_DECLARE(VpoResCap);

 public:
  explicit VpoResCap(const char* name) : GX::ResCap(name) {}
  GX::GxRuntimeClass* GetRuntimeClass() const override;
};

class ShaderNPackFileCap : public GX::NPackFileCap {
  GX_RUNTIME_CLASS_DECLARE(ShaderNPackFileCap);

 public:
  ShaderNPackFileCap(const char* path, GX::GxAllocator* allocator) : GX::NPackFileCap(path, allocator) {}
  GX::GxRuntimeClass* GetRuntimeClass() const override;
};

class ShaderResourceManager : public GX::ResRep {
  GX_RUNTIME_CLASS_DECLARE(ShaderResourceManager);

 public:
  explicit ShaderResourceManager(uint32_t capacity) : GX::ResRep(capacity) {}
  GX::GxRuntimeClass* GetRuntimeClass() const override;
};

// The four records (they register while static objects are built; calling this
// from the resource layer's install keeps them in every program that installs it).
void RegisterShaderCapsuleClasses();

}  // namespace Op
