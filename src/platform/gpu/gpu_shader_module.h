#pragma once
// Shader byte code as the backends take it. A shader arrives either as SPIR-V
// (what our own builds write; told by its first word, 0x07230203) or as
// Direct3D shader-model-5 byte code (a "DXBC" container), which is translated to
// SPIR-V here with vkd3d-shader. Either way the result is SPIR-V laid out for
// this layer's binding model (gpu.h): constant buffer n at binding n, sampler n
// at 16 + n, shader resource n at 32 + n, unordered-access view n at 160 + n,
// all in the descriptor set the caller names for the stage; plus the shader's
// vertex inputs by semantic, so input layouts can be matched like Direct3D's.
//
// SPIR-V from glslang's HLSL front end keeps its semantics as UserSemantic
// decorations (compile with -fhlsl_functionality1); those decorations and
// their extensions are removed from the module handed to the driver. A SPIR-V
// input without one gets its semantic from the fixed locations the built-in
// shaders use (POSITION 0, COLOR 1, TEXCOORD0 2, TEXCOORD1 3, NORMAL 4,
// TANGENT 5, PSIZE 6); at any other location it gets an empty semantic (index =
// location), which no input element matches.
//
// SPIR-V preparation: the header (magic, version 1.0 to 1.6, id bound) and every
// instruction's word count are checked, and the instructions read here must be
// long enough with terminated strings; every OpDecorate DescriptorSet is set to
// the caller's set; OpDecorateString / OpMemberDecorateString UserSemantic and
// the OpExtension "SPV_GOOGLE_hlsl_functionality1" and
// "SPV_GOOGLE_decorate_string" are removed; nothing else changes. The stage must
// match the execution model of an entry point (the first such one is used).
// Vertex inputs: the entry point's Input variables with a Location and no
// BuiltIn, in location order. Malformed input never crashes: it gives false and
// a one-line error.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class GpuShaderStage : uint8_t { kVertex, kPixel, kCompute };

struct GpuShaderInput {
  std::string semantic;  // upper case, without the index ("TEXCOORD")
  uint32_t semantic_index = 0;
  uint32_t location = 0;
};

struct GpuShaderModule {
  std::vector<uint32_t> spirv;         // ready for vkCreateShaderModule
  std::vector<GpuShaderInput> inputs;  // vertex shaders: what the shader reads
  std::string entry_point = "main";
  bool from_dxbc = false;
};

// True when the byte code starts with the SPIR-V magic word / the "DXBC" tag.
bool GpuIsSpirv(const void* byte_code, size_t size);
bool GpuIsDxbc(const void* byte_code, size_t size);

// Makes the module of a shader for `stage` with its resources in
// `descriptor_set`. False (and `error` says why, in one line) for byte code that
// is neither, is malformed, or is for another stage.
bool GpuPrepareShaderModule(const void* byte_code, size_t size, GpuShaderStage stage, uint32_t descriptor_set,
                            GpuShaderModule* module, std::string* error);

// "TEXCOORD1" -> "TEXCOORD", 1 (upper-cased; no trailing digits: index 0).
// False when the index does not fit 32 bits.
bool GpuSplitSemantic(const std::string& semantic, std::string* name, uint32_t* index);

// The vertex inputs of a vertex shader (SPIR-V or DXBC) without building the
// module: the null backend matches input layouts with it.
bool GpuReadShaderInputs(const void* byte_code, size_t size, std::vector<GpuShaderInput>* inputs, std::string* error);

}  // namespace platform
