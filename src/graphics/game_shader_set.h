#pragma once
// The game's embedded shader set: in full, the 13 vertex and 16 pixel shaders
// that the game carries inside the program, built once at start-up under the
// package manager's resource lock and shared by the 2D and model drawing. So
// far the set exists with its 29 shader slots empty; the shaders come with the
// drawing that uses them.
#include <cstdint>

// The resource layer's shader items (built above this layer).
class Kt2VertexShader;
class Kt2PixelShader;

class GameShaderSet {
 public:
  static constexpr int32_t kVertexShaderCount = 13;
  static constexpr int32_t kPixelShaderCount = 16;
  static constexpr int32_t kItemCount = kVertexShaderCount + kPixelShaderCount;

  // Creates the set unless it exists; a second call leaves it in place.
  static GameShaderSet* Create();
  static GameShaderSet* GetInstance();  // null before Create
  static void Destroy();                // tests

  // Shader i; null outside the range and, so far, for every i.
  Kt2VertexShader* GetVertexShader(int32_t i) const;
  Kt2PixelShader* GetPixelShader(int32_t i) const;

 private:
  GameShaderSet() = default;

  Kt2VertexShader* vertex_shaders_[kVertexShaderCount] = {};
  Kt2PixelShader* pixel_shaders_[kPixelShaderCount] = {};
};
