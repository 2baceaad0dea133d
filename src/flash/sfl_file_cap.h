#pragma once
// The flash layer's file capsule on the GX framework. Nothing in the game makes
// one; it exists so that the class tree is complete.
#include "resource/gx_file_capsule.h"

class SflFileCap : public GX::FileCap {
  GX_RUNTIME_CLASS_DECLARE(SflFileCap);

 public:
  SflFileCap(const char* path, GX::GxAllocator* allocator) : GX::FileCap(path, allocator) {}
  GX::GxRuntimeClass* GetRuntimeClass() const override;
};
