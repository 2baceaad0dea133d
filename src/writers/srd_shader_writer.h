#pragma once
// Writes shader items ("$VSD", "$PSD", "$CSD") in the layout that
// resource/shader.h reads: the descriptor with its tables and names as the
// block data, the byte code as data entry 0 of the item's "$RSI".
//
// Usage:
//   SrdShader shader;
//   shader.tag = kKt2TagPixelShader;
//   shader.name = "kt_pixel_shader_n_c_n_1.pcg";
//   shader.byte_code = spirv;
//   shader.outputs.push_back({3, 0, 0, 0xF, 0xF});           // Color 0
//   shader.constants.push_back({"_kt_color", "PRIMITIVE_COLOR", 0, 16, 4, 1});
//   std::vector<uint8_t> image;                             // "$CFH", item, "$CT0"
//   if (!WriteSrdShaderImage(shader, &image, &error)) ...
//   AddSrdShader(&writer, shader, &error);                  // or into a container
//
// Depends only on srd_writer and the standard library: the build's shader
// packer links these two files alone.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "writers/srd_writer.h"

struct SrdShaderElement {
  uint8_t usage = 0;  // shader usage code (1 Position, 2 Normal, 3 Color, 4 Texcoord, ...)
  uint8_t usage_index = 0;
  // Detail record, written when the shader has an extension record with details.
  uint8_t reg = 0;
  uint8_t mask = 0;
  uint8_t used_mask = 0;
  uint8_t component_type = 1;  // float
};

struct SrdShaderConstant {
  SrdShaderConstant() = default;
  SrdShaderConstant(std::string name, std::string source, uint16_t offset, uint16_t size, uint8_t columns,
                    uint8_t rows)
      : name(std::move(name)), source(std::move(source)), offset(offset), size(size), columns(columns), rows(rows) {}

  std::string name;    // e.g. "_kt_color"
  std::string source;  // e.g. "PRIMITIVE_COLOR"
  uint16_t offset = 0;  // bytes into the buffer
  uint16_t size = 0;
  uint8_t columns = 0;
  uint8_t rows = 0;
  uint8_t type = 1;  // floating point
  uint8_t flags = 0;
  uint16_t buffer = 0;                 // index into the constant-buffer table
  std::vector<uint8_t> default_value;  // empty, or at least 16 bytes
};

struct SrdShaderTexture {
  std::string name;     // e.g. "_samp0"
  std::string binding;  // e.g. "TEXTURE0"
  std::string material;  // empty: none
  uint8_t slot = 0;
  uint8_t kind = 2;  // 2 two-dimensional, 5 cube
  uint8_t sampler = 255;
};

struct SrdShader {
  uint32_t tag = kKt2TagVertexShader;  // or kKt2TagPixelShader, kKt2TagComputeShader
  std::string name;
  std::vector<uint8_t> byte_code;
  std::vector<SrdShaderElement> inputs;
  std::vector<SrdShaderElement> outputs;
  std::vector<SrdShaderConstant> constants;
  std::vector<SrdShaderTexture> textures;
  bool extension = true;  // the extension record (details and the constant-buffer table)
  bool details = true;    // its details-present flag
  std::string buffer_name = "$Globals";
  // 0: the largest constant end rounded up to 16.
  uint16_t buffer_size = 0;
  uint16_t creation_flags = 0;
  uint16_t instruction_count = 0;
};

// The descriptor (block data) alone. False with a reason when a count passes
// 255 or the descriptor passes the 64 KB its offsets reach.
bool BuildSrdShaderDescriptor(const SrdShader& shader, std::vector<uint8_t>* out, std::string* error);
// The item in a container (its "$RSI" holds the byte code as entry 0).
bool AddSrdShader(SrdWriter* writer, const SrdShader& shader, std::string* error);
// A stand-alone shader image: "$CFH", the item, "$CT0".
bool WriteSrdShaderImage(const SrdShader& shader, std::vector<uint8_t>* out, std::string* error);
