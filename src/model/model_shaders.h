#pragma once
// Process-wide state of the model renderer: its frame counter, the skinning
// switch, and the built-in model shaders (made by the "Model2" module).
#include <cstdint>

class Kt2ModelShaders {
 public:
  // The "Model2" module's soft hooks: the built-in shaders. The embedded
  // shader images are not part of the program yet, so both do nothing.
  static void Create();
  static void Destroy();

  // Start of every frame (wraps at 2^32).
  static void CountFrame() { ++frame_count_; }
  static uint32_t GetFrameCount() { return frame_count_; }
  static void SetFrameCount(uint32_t count) { frame_count_ = count; }
  // End of every frame: the cloth managers' step and the meshes' queued bone
  // copies, once models exist.
  static void EndFrame();

  // 0: skinning by compute shaders; otherwise by vertex shaders with stream output.
  static void SetStreamOutSkinning(uint32_t value) { stream_out_skinning_ = value; }
  static uint32_t IsStreamOutSkinning() { return stream_out_skinning_; }

 private:
  static inline uint32_t frame_count_ = 0;
  static inline uint32_t stream_out_skinning_ = 0;
};
