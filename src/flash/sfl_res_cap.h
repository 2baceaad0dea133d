#pragma once
// The flash layer's plain capsule on the GX framework (none made by the game).
#include <cstdint>

#include "resource/gx_resource_repository.h"

class SflResCap : public GX::ResCap {
  GX_RUNTIME_CLASS_DECLARE(SflResCap);

 public:
  explicit SflResCap(const char* name) : GX::ResCap(name) {}
  explicit SflResCap(uint32_t hash) : GX::ResCap(hash) {}
  GX::GxRuntimeClass* GetRuntimeClass() const override;
};

// Puts the flash capsule classes ("SflFileCap", "SflResCap") in the run-time
// class list; the game calls it at start-up, since nothing else refers to
// them and the linker would leave their records out.
void RegisterSflCapsuleClasses();
