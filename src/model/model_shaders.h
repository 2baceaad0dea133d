#pragma once
// Process-wide state of the model renderer: its frame counter, the skinning
// switch, and the built-in model shaders and dummy texture (made by the
// "Model2" module's soft hooks from the images of model_shader_blocks.h).
#include <cstdint>

class Kt2VertexShader;
class Kt2PixelShader;
class Kt2ComputeShader;
class Kt2Texture;
class Kt2ModelVertexShader;
class Kt2ModelPixelShader;
class KtD3DResourceComputeShader;
class KtD3DResourceGeometryShader;
namespace platform {
struct GpuStreamOutputEntry;
}

class Kt2ModelShaders {
 public:
  // The "Model2" module's soft hooks. Create makes the three default shader
  // pairs, the 28 skinning compute shaders, the 28 skinning vertex shaders
  // with their stream-output geometry shaders and the dummy texture; what
  // cannot be made stays null (and is logged). With stream-output skinning
  // asked for on a device without stream output, Create logs it once and
  // turns the switch off: the meshes skin with compute shaders. Destroy frees
  // all of it; both may run again.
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

  // The default model shader items 0-2, each with its resource attached (null
  // outside the range or before Create): what a material without shaders uses.
  static Kt2ModelVertexShader* GetDefaultVertexShader(int32_t index);
  static Kt2ModelPixelShader* GetDefaultPixelShader(int32_t index);
  // The default shader resources 0-2 (null outside the range or before Create).
  static Kt2VertexShader* GetDefaultVertexShaderResource(int32_t index);
  static Kt2PixelShader* GetDefaultPixelShaderResource(int32_t index);
  static Kt2Texture* GetDummyTexture();

  // 7 x (influences - 1) + the layout's number ("p" 0, "pn" 1, "pnt" 2, "pntb" 3,
  // "pntt" 4, "pnttb" 5, "pnttbb" 6); -1 for influences outside 1-4, a null
  // name or any other name: such a buffer has no skinning shader.
  static int32_t GetLayoutIndex(uint32_t influences, const char* layout);
  static Kt2VertexShader* GetSkinningVertexShader(uint32_t influences, const char* layout);
  static KtD3DResourceGeometryShader* GetSkinningGeometryShader(uint32_t influences, const char* layout);
  // The compute shader for `influences` (1-4) and `elements` skinned four-float
  // elements per vertex (1-7); null outside those ranges.
  static Kt2ComputeShader* GetSkinningComputeShader(uint32_t influences, uint32_t elements);
  static KtD3DResourceComputeShader* GetSkinningComputeDeviceShader(uint32_t influences, uint32_t elements);
  // The stream-output entries of layout number 0-6 ("SV_POSITION" 0, then
  // "NORMAL" 0, "TANGENT" 0 and 1, "BINORMAL" 0 and 1 as the layout has them);
  // null and 0 outside the range.
  static const platform::GpuStreamOutputEntry* GetStreamOutputEntries(int32_t layout, uint32_t* count);
  // "kt2_model_skinning_f_" + influences + "_" + layout name, for index 0-27; null outside.
  static const char* GetSkinningShaderName(int32_t index);

 private:
  static inline uint32_t frame_count_ = 0;
  static inline uint32_t stream_out_skinning_ = 0;
};
