// Writes the seeds of the resource-container fuzz target into
// CORPUS_FOLDER/srd_file_fuzz, and those of the shader-block and vertex-buffer
// targets beside them. Container and vertex-buffer seeds are framed as the
// targets read them: uint32 ".srdi" size, uint32 ".srdv" size, then the image
// and its two companions.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "resource/builtin_shader_blocks.h"
#include "seed_writer.h"
#include "support/dxbc_writer.h"
#include "writers/srd_model_writer.h"
#include "writers/srd_shader_writer.h"
#include "writers/srd_texture_writer.h"
#include "writers/srd_vertex_writer.h"
#include "writers/srd_writer.h"

namespace {

// The writer's images; empty ones (and a failure) when it refuses.
SrdImages Finish(SeedWriter& out, SrdWriter& writer) {
  SrdImages images;
  std::string error;
  out.Check(writer.Finish(&images, &error), "a container", error);
  return images;
}

std::vector<uint8_t> Frame(const SrdImages& images) {
  SrdData framed;
  framed.U32(uint32_t(images.srdi.size())).U32(uint32_t(images.srdv.size()));
  framed.Bytes(images.srd).Bytes(images.srdi).Bytes(images.srdv);
  return framed.Take();
}

// Four vertices of position and colour with a texture coordinate in a second
// stream, two triangles of 16-bit indices and a strip with a cut, names.
SrdVertexBuffer Quad(SrdBase base) {
  SrdVertexBuffer vb;
  vb.name = "quad";
  vb.vertex_count = 4;
  vb.elements = {{"", 0, 0, 1, 0, 3, 0}, {"tint", 12, 0, 3, 0, 58, 1}, {"", 0, 1, 4, 0, 2, 0}};
  vb.streams = {{0, 16}, {64, 8}};
  vb.vertex_data.assign(96, 0x3F);
  vb.index_lists = {{SrdIndexBytes16({0, 1, 2, 2, 1, 3}), SrdIndexBytes16({0, 1, 0xFFFF, 2, 3})}};
  vb.names = {"quad", "tint"};
  vb.data_base = base;
  return vb;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> Seeds(SeedWriter& out) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
  std::string error;
  {
    SrdWriter writer;
    seeds.emplace_back("header_only.bin", Frame(Finish(out, writer)));
  }
  {
    SrdWriter writer;
    SrdInfo info("floor");
    info.AddLocation(SrdBase::kSrdv, std::vector<uint8_t>(48, 0x31));
    info.AddLocation(SrdBase::kSrdi, std::vector<uint8_t>(24, 0x32));
    info.AddLocation(SrdBase::kInfo, {1, 2, 3, 4, 5, 6, 7});
    const int32_t top = info.AddAttribute("OpMdlVersion", {2, 0, 0, 0});
    info.AddAttribute("Child", {9}, top);
    info.AddAttribute("MultiScreenDisplay", {1});
    const int32_t from = info.AddChunk(std::vector<uint8_t>(16, 0));
    const int32_t to = info.AddChunk({0xAA, 0xBB, 0xCC, 0xDD});
    info.AddRelocation(from, 0, to, 2);
    info.AddRelocation(from, 8, from, 0);
    writer.AddItem(kKt2TagVertexBuffer, {1, 2, 3, 4}, info);
    SrdBlock wrapper(Kt2Tag("$WRP"), {5});
    wrapper.AddChild(writer.MakeItem(kKt2TagVertexBuffer, {}, SrdInfo("wrapped")));
    writer.AddBlock(std::move(wrapper));
    writer.AddItem(kKt2TagVertexBuffer, {}, SrdInfo("floor"));  // equal name: the later wins
    out.Check(AddSrdVertexBuffer(&writer, Quad(SrdBase::kSrdv), &error), "AddSrdVertexBuffer", error);
    seeds.emplace_back("vertex_buffers.bin", Frame(Finish(out, writer)));
  }
  {
    SrdWriter writer;
    SrdShader shader;
    shader.name = "vs";
    shader.byte_code = {0x03, 0x02, 0x23, 0x07, 0, 0, 1, 0};
    shader.inputs = {{1, 0, 0, 0xF, 0xF}, {4, 0, 2, 0x3, 0x3}};
    shader.outputs = {{1, 0, 255, 0xF, 0xF}};
    shader.constants = {{"_kt_color", "PRIMITIVE_COLOR", 0, 16, 4, 1}};
    shader.textures = {{"_samp0", "TEXTURE0", "", 0, 2, 255}};
    out.Check(AddSrdShader(&writer, shader, &error), "AddSrdShader", error);
    shader.tag = kKt2TagPixelShader;
    shader.name = "ps";
    shader.byte_code = q7test::DxbcConstantColourPixelShader();
    out.Check(AddSrdShader(&writer, shader, &error), "AddSrdShader", error);
    shader.tag = kKt2TagComputeShader;
    shader.name = "cs";
    shader.byte_code = q7test::DxbcStoreComputeShader();
    out.Check(AddSrdShader(&writer, shader, &error), "AddSrdShader", error);
    seeds.emplace_back("shaders.bin", Frame(Finish(out, writer)));
  }
  {
    SrdWriter writer;
    SrdTexture texture;
    std::vector<uint8_t> rgba(8 * 8 * 4, 0x80);
    out.Check(BuildSrdTexture("tex", rgba.data(), 8, 8, SrdTextureEncoding::kRgba8, true, &texture, &error),
              "BuildSrdTexture", error);
    out.Check(AddSrdTexture(&writer, texture, &error), "AddSrdTexture", error);
    seeds.emplace_back("texture.bin", Frame(Finish(out, writer)));
  }
  {
    SrdWriter writer;
    SrdModelSkeleton skeleton;
    skeleton.bones = {{"ROOT", 0}, {"WAIST", 1}};
    out.Check(SrdModelWriter::AddSkeleton(&writer, SrdInfo("body_skl"), skeleton, &error),
              "SrdModelWriter::AddSkeleton", error);
    SrdModelLight light;
    out.Check(SrdModelWriter::AddLight(&writer, SrdInfo("sun"), light, &error), "SrdModelWriter::AddLight", error);
    SrdModelAnimation animation;
    animation.duration = 1.0f;
    SrdModelAnimation::Track track;
    track.name = "ROOT";
    track.times[0] = {0.0f, 1.0f};
    track.translations = {{0, 0, 0, 0}, {1, 0, 0, 0}};
    animation.tracks[0].push_back(track);
    out.Check(SrdModelWriter::AddAnimation(&writer, SrdInfo("walk"), animation, &error), "SrdModelWriter::AddAnimation",
              error);
    seeds.emplace_back("model.bin", Frame(Finish(out, writer)));
  }
  return seeds;
}

// Seeds of the shader-block target: a selector byte (0 vertex, 1 pixel, 2
// compute shader, 3 "$VTX" layout), then the image.
std::vector<std::pair<std::string, std::vector<uint8_t>>> ShaderBlockSeeds(SeedWriter& out) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
  const auto seed = [&](const std::string& name, uint8_t selector, const std::vector<uint8_t>& image) {
    std::vector<uint8_t> bytes{selector};
    bytes.insert(bytes.end(), image.begin(), image.end());
    seeds.emplace_back(name, std::move(bytes));
  };
  std::string error;
  SrdShader shader;
  shader.name = "vs";
  shader.byte_code = {0x03, 0x02, 0x23, 0x07, 0, 0, 1, 0};
  shader.inputs = {{1, 0, 0, 0xF, 0xF}, {3, 0, 1, 0xF, 0xF}};
  shader.outputs = {{1, 0, 255, 0xF, 0xF}, {3, 0, 0, 0xF, 0xF}};
  SrdShaderConstant viewport{"_kt_system_viewport_param", "_KT_SYSTEM_VIEWPORT_PARAM", 64, 16, 4, 1};
  viewport.default_value = std::vector<uint8_t>(16, 0x3F);
  shader.constants = {{"_kt_world_view_projection_matrix", "WORLDVIEWPROJECTION", 0, 64, 4, 4}, viewport};
  std::vector<uint8_t> image;
  out.Check(WriteSrdShaderImage(shader, &image, &error), "WriteSrdShaderImage", error);
  seed("vertex_shader.bin", 0, image);
  shader.tag = kKt2TagPixelShader;
  shader.name = "ps";
  shader.byte_code = q7test::DxbcConstantColourPixelShader();
  shader.extension = false;
  shader.textures = {{"samp", "TEXUNIT0", "", 0, 2, 255}, {"bump", "TEXUNIT1", "normal", 1, 2, 1}};
  out.Check(WriteSrdShaderImage(shader, &image, &error), "WriteSrdShaderImage", error);
  seed("pixel_shader_dxbc.bin", 1, image);
  shader.tag = kKt2TagComputeShader;
  shader.name = "cs";
  shader.byte_code = q7test::DxbcStoreComputeShader();
  shader.constants.clear();
  out.Check(WriteSrdShaderImage(shader, &image, &error), "WriteSrdShaderImage", error);
  seed("compute_shader.bin", 2, image);
  // Two of the built-in shaders, as the program carries them.
  const KtBuiltinShaderBlock& font = kKtBuiltinVertexShaderBlocks[62];
  seed("builtin_vertex_font_frame.bin", 0, std::vector<uint8_t>(font.image, font.image + font.size));
  const KtBuiltinShaderBlock& bump = kKtBuiltinPixelShaderBlocks[30];
  seed("builtin_pixel_bump.bin", 1, std::vector<uint8_t>(bump.image, bump.image + bump.size));
  // A "$VTX" descriptor: position and colour in stream 0 (stride 16), a texture coordinate in stream 1.
  SrdData layout;
  layout.U32(0).U16(32).U8(3).U8(0).U32(4).U8(0).U8(4).U8(0).U8(2);
  layout.U16(0).U16(56).U16(0).U16(0).U8(0).U8(0).Zeros(6);
  layout.U16(0).U8(0).U8(0).U8(1).U8(0).U8(3).U8(0);
  layout.U16(0).U8(12).U8(0).U8(3).U8(0).U8(58).U8(0);
  layout.U16(0).U8(0).U8(1).U8(4).U8(0).U8(2).U8(0);
  layout.U32(0).U8(16).Zeros(3).U32(64).U8(8).Zeros(3);
  seed("vertex_layout.bin", 3, layout.bytes());
  return seeds;
}

// Seeds of the vertex-buffer target: stand-alone "$VTX" images, framed.
std::vector<std::pair<std::string, std::vector<uint8_t>>> VertexBufferSeeds(SeedWriter& out) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
  const auto seed = [&](const std::string& name, const SrdVertexBuffer& vb) {
    SrdWriterOptions options;
    options.header_block = false;
    SrdWriter writer(options);
    std::string error;
    out.Check(AddSrdVertexBuffer(&writer, vb, &error), "AddSrdVertexBuffer", error);
    seeds.emplace_back(name, Frame(Finish(out, writer)));
  };
  seed("quad_companion.bin", Quad(SrdBase::kSrdv));
  seed("quad_inside.bin", Quad(SrdBase::kInfo));
  SrdVertexBuffer wide = Quad(SrdBase::kSrdi);
  wide.name = "wide";
  wide.index32 = true;
  wide.primitive = 5;
  wide.index_lists = {{SrdIndexBytes32({0, 1, 2, 3, 0xFFFFFFFF, 3, 2}), {}}};
  wide.elements.push_back({"weights", 8, 0, 7, 0, 16, 0});  // sint16 x4 past the colour: refused (stride 16)
  seed("wide_refused.bin", wide);
  wide.elements.back().offset = 0;
  wide.elements.back().stream = 1;
  seed("wide_indices.bin", wide);
  return seeds;
}

}  // namespace

int main(int argc, char** argv) {
  SeedWriter out("srd_seeds");
  for (auto& [name, bytes] : Seeds(out)) out.Add("srd_file_fuzz", name, std::move(bytes));
  for (auto& [name, bytes] : ShaderBlockSeeds(out)) out.Add("shader_block_fuzz", name, std::move(bytes));
  for (auto& [name, bytes] : VertexBufferSeeds(out)) out.Add("vertex_buffer_fuzz", name, std::move(bytes));
  return out.Run(argc, argv);
}
