#pragma once
// The engine a game model's tests draw with: a render engine without the
// graphics core's own parts, then the model shaders, the model vertex
// declaration manager and the game shader set; Stop takes them down in the
// reverse order.
#include "model/model_shaders.h"
#include "model/model_vertex_declaration_manager.h"
#include "resource/game_shader_set.h"
#include "support/render_engine.h"

class GameModelEngine {
 public:
  bool Start(const char* name, platform::GpuBackendKind backend) {
    if (!engine_.Start(name, backend, {.graphics = false, .vertex_declarations = false})) return false;
    Kt2ModelShaders::Create();
    Kt2ModelVertexDeclarationManager::Create();
    CreateGameShaderSet();
    return true;
  }
  void Stop() {
    ReleaseGameShaderSet();
    Kt2ModelVertexDeclarationManager::Destroy();
    Kt2ModelShaders::Destroy();
    engine_.Stop();
  }
  KtGraphicServer* server() const { return engine_.server(); }

 private:
  q7test::RenderEngine engine_;
};
