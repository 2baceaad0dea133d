// SPIR-V preparation for the driver: descriptor sets rewritten, semantic
// decorations and their extensions removed, vertex inputs read by semantic,
// the stage checked; malformed modules refused with one line. The shaders are
// our own HLSL (tests/platform/shaders), compiled at build time like the
// built-in ones.
#include "platform/gpu/gpu_shader_module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/spirv_facts.h"
#include "support/spirv_module.h"

namespace platform {
namespace {

std::vector<uint32_t> LoadShader(const std::string& name) {
  std::ifstream in(std::string(Q7_TEST_SHADER_DIR) + "/" + name + ".spv", std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(!bytes.empty() && bytes.size() % 4 == 0) << name;
  std::vector<uint32_t> words(bytes.size() / 4);
  if (!words.empty()) std::memcpy(words.data(), bytes.data(), words.size() * 4);
  return words;
}

bool Prepare(const std::vector<uint32_t>& words, GpuShaderStage stage, uint32_t set, GpuShaderModule* module,
             std::string* error) {
  return GpuPrepareShaderModule(words.data(), words.size() * 4, stage, set, module, error);
}

std::string Describe(const std::vector<GpuShaderInput>& inputs) {
  std::string text;
  for (const GpuShaderInput& input : inputs) {
    text += input.semantic + "/" + std::to_string(input.semantic_index) + "@" + std::to_string(input.location) + " ";
  }
  return text;
}

// The instructions of a module other than the ones preparation removes, with
// every DescriptorSet decoration set to `set`: what a prepared module must be.
std::vector<uint32_t> Expected(const std::vector<uint32_t>& words, uint32_t set) {
  std::vector<uint32_t> out(words.begin(), words.begin() + 5);
  for (size_t at = 5; at < words.size(); at += words[at] >> 16) {
    const uint32_t* w = &words[at];
    const uint32_t count = w[0] >> 16, op = w[0] & 0xFFFF;
    if (op == 10) {
      const std::string name = q7test::SpirvString(w, count, 1);
      if (name == "SPV_GOOGLE_hlsl_functionality1" || name == "SPV_GOOGLE_decorate_string") continue;
    }
    if ((op == 5632 && w[2] == 5635) || (op == 5633 && w[3] == 5635)) continue;
    out.insert(out.end(), w, w + count);
    if (op == 71 && w[2] == 34) out.back() = set;
  }
  return out;
}

TEST(GpuShaderModule, VertexShaderGetsItsSetAndInputsByUserSemantic) {
  const std::vector<uint32_t> code = LoadShader("vs_semantics");
  ASSERT_GT(q7test::ReadSpirvFacts(code).decorate_strings, 0) << "compiled without semantics";
  GpuShaderModule module;
  std::string error;
  ASSERT_TRUE(Prepare(code, GpuShaderStage::kVertex, 3, &module, &error)) << error;
  // POSITION without an index, "normal" upper-cased, SV_VertexID (a built-in) left out.
  EXPECT_EQ(Describe(module.inputs), "POSITION/0@0 COLOR/0@1 TEXCOORD/1@2 NORMAL/0@3 ");
  EXPECT_EQ(module.entry_point, "main");
  EXPECT_FALSE(module.from_dxbc);
  EXPECT_EQ(module.spirv, Expected(code, 3));

  const q7test::SpirvFacts facts = q7test::ReadSpirvFacts(module.spirv);
  ASSERT_TRUE(facts.well_formed);
  EXPECT_EQ(facts.decorate_strings, 0);
  EXPECT_TRUE(facts.extensions.empty());
  // Every resource in set 3 at the layer's bindings: b1 -> 1, s3 -> 19, t2 -> 34.
  ASSERT_EQ(facts.sets.size(), 3u);
  for (const auto& [id, set] : facts.sets) EXPECT_EQ(set, 3u) << facts.names.at(id);
  EXPECT_EQ(facts.bindings.at(facts.Id("height_sampler")), 19u);
  EXPECT_EQ(facts.bindings.at(facts.Id("height_map")), 34u);
  EXPECT_EQ(q7test::ValidateSpirv(module.spirv), "");

  // Reading alone gives the same inputs.
  std::vector<GpuShaderInput> inputs;
  ASSERT_TRUE(GpuReadShaderInputs(code.data(), code.size() * 4, &inputs, &error)) << error;
  EXPECT_EQ(Describe(inputs), Describe(module.inputs));
}

TEST(GpuShaderModule, InputsWithoutSemanticsTakeTheFixedLocations) {
  const std::vector<uint32_t> code = LoadShader("vs_locations");
  GpuShaderModule module;
  std::string error;
  ASSERT_TRUE(Prepare(code, GpuShaderStage::kVertex, 0, &module, &error)) << error;
  EXPECT_EQ(Describe(module.inputs), "POSITION/0@0 TEXCOORD/0@2 NORMAL/0@4 /9@9 ");
  EXPECT_EQ(module.spirv, code);  // set 0 already, nothing to remove
}

TEST(GpuShaderModule, PixelAndComputeShadersKeepTheirBindingsInTheCallersSet) {
  GpuShaderModule module;
  std::string error;
  const std::vector<uint32_t> pixel = LoadShader("ps_texture");
  ASSERT_TRUE(Prepare(pixel, GpuShaderStage::kPixel, 1, &module, &error)) << error;
  EXPECT_TRUE(module.inputs.empty());
  EXPECT_EQ(module.spirv, Expected(pixel, 1));
  q7test::SpirvFacts facts = q7test::ReadSpirvFacts(module.spirv);
  EXPECT_EQ(facts.bindings.at(facts.Id("albedo")), 32u);
  EXPECT_EQ(facts.bindings.at(facts.Id("albedo_sampler")), 16u);
  EXPECT_EQ(facts.sets.at(facts.Id("albedo")), 1u);
  EXPECT_EQ(q7test::ValidateSpirv(module.spirv), "");

  const std::vector<uint32_t> compute = LoadShader("cs_fill");
  ASSERT_TRUE(Prepare(compute, GpuShaderStage::kCompute, 2, &module, &error)) << error;
  facts = q7test::ReadSpirvFacts(module.spirv);
  ASSERT_EQ(facts.sets.size(), 1u);
  EXPECT_EQ(facts.sets.begin()->second, 2u);
  EXPECT_EQ(q7test::ValidateSpirv(module.spirv), "");
}

TEST(GpuShaderModule, AModuleForAnotherStageIsRefused) {
  const struct {
    const char* shader;
    GpuShaderStage stage;
    const char* expected;
  } cases[] = {
      {"vs_semantics", GpuShaderStage::kPixel, "no pixel entry point"},
      {"ps_texture", GpuShaderStage::kVertex, "no vertex entry point"},
      {"cs_fill", GpuShaderStage::kVertex, "no vertex entry point"},
      {"vs_locations", GpuShaderStage::kCompute, "no compute entry point"},
  };
  for (const auto& c : cases) {
    GpuShaderModule module;
    std::string error;
    EXPECT_FALSE(Prepare(LoadShader(c.shader), c.stage, 0, &module, &error)) << c.shader;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.shader << ": " << error;
  }
  std::vector<GpuShaderInput> inputs;
  std::string error;
  const std::vector<uint32_t> pixel = LoadShader("ps_texture");
  EXPECT_FALSE(GpuReadShaderInputs(pixel.data(), pixel.size() * 4, &inputs, &error));
  EXPECT_NE(error.find("no vertex entry point"), std::string::npos) << error;
}

TEST(GpuShaderModule, HandMadeModuleShowsWhatIsRemovedAndRead) {
  const q7test::SpirvModule m = q7test::MinimalSpirvModule();
  GpuShaderModule module;
  std::string error;
  ASSERT_TRUE(Prepare(m.words, GpuShaderStage::kVertex, 5, &module, &error)) << error;
  EXPECT_EQ(module.entry_point, "vs");
  EXPECT_EQ(Describe(module.inputs), "TEXCOORD/7@0 ");
  EXPECT_EQ(module.spirv, Expected(m.words, 5));
  EXPECT_EQ(module.spirv.size(), m.words.size() - 8 - 6);  // the extension (8 words) and the semantic (6)
}

TEST(GpuShaderModule, SemanticsSplitIntoNameAndIndex) {
  const struct {
    const char* text;
    const char* name;
    uint32_t index;
    bool ok;
  } cases[] = {{"TEXCOORD1", "TEXCOORD", 1, true},
               {"texcoord12", "TEXCOORD", 12, true},
               {"POSITION", "POSITION", 0, true},
               {"Blend2Weight3", "BLEND2WEIGHT", 3, true},
               {"7", "", 7, true},
               {"", "", 0, true},
               {"A4294967295", "A", 4294967295u, true},
               {"A4294967296", "", 0, false}};
  for (const auto& c : cases) {
    std::string name;
    uint32_t index = 0;
    EXPECT_EQ(GpuSplitSemantic(c.text, &name, &index), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(name, c.name) << c.text;
    EXPECT_EQ(index, c.index) << c.text;
  }
}

TEST(GpuShaderModule, MalformedModulesAreRefusedWithOneLine) {
  const size_t entry = 5 + 2 + 8 + 3;  // the OpEntryPoint's first word in MinimalSpirvModule()
  const struct {
    const char* what;
    std::function<void(std::vector<uint32_t>*)> patch;
    const char* expected;
  } cases[] = {
      {"too short for SPIR-V", [](auto* w) { w->resize(4); }, "neither SPIR-V nor DXBC"},
      {"an odd size", nullptr, "neither SPIR-V nor DXBC"},
      {"version 2.0", [](auto* w) { (*w)[1] = 0x00020000u; }, "version word 0x00020000"},
      {"version 1.9", [](auto* w) { (*w)[1] = 0x00010900u; }, "version word"},
      {"id bound 0", [](auto* w) { (*w)[3] = 0; }, "id bound is 0"},
      {"no instructions", [](auto* w) { w->resize(5); }, "has no instructions"},
      {"a word count of 0", [](auto* w) { (*w)[5] &= 0xFFFF; }, "word count of 0"},
      {"an instruction past the end", [](auto* w) { w->pop_back(); }, "runs past the end"},
      {"a huge word count", [=](auto* w) { (*w)[entry] |= 0xFFFF0000u; }, "runs past the end"},
      {"an entry point without its name",
       [=](auto* w) {
         (*w)[entry] = 3u << 16 | 15;
         w->erase(w->begin() + entry + 3, w->begin() + entry + 5);
       },
       "is too short"},
      {"an unterminated entry name",
       [=](auto* w) {
         (*w)[entry] = 4u << 16 | 15;  // the name's one word "vs\0\0" becomes "vsvs"
         (*w)[entry + 3] = 0x73767376u;
         (*w)[entry + 4] = 1u << 16 | 0;  // the interface word becomes an OpNop
       },
       "unterminated name"},
      {"a DescriptorSet without its number",
       [=](auto* w) {
         const size_t decorate = entry + 5 + 4;
         (*w)[decorate] = 3u << 16 | 71;
         (*w)[decorate + 3] = 1u << 16 | 0;
       },
       "is too short"},
      {"an unterminated semantic",
       [=](auto* w) {
         const size_t semantic = entry + 5 + 4 + 4;
         for (size_t i = 3; i < 6; ++i) (*w)[semantic + i] = 0x41414141u;
       },
       "semantic at word"},
      {"a semantic index past 32 bits", [](auto* w) { *w = q7test::MinimalSpirvModule("A99999999999").words; },
       "past 32 bits"},
      {"no entry point", [=](auto* w) { (*w)[entry + 1] = 4; }, "no vertex entry point"},
  };
  for (const auto& c : cases) {
    std::vector<uint32_t> words = q7test::MinimalSpirvModule().words;
    size_t size = words.size() * 4;
    if (c.patch) {
      c.patch(&words);
      size = words.size() * 4;
    } else {
      size -= 2;
    }
    GpuShaderModule module;
    std::string error;
    EXPECT_FALSE(GpuPrepareShaderModule(words.data(), size, GpuShaderStage::kVertex, 0, &module, &error)) << c.what;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
    std::vector<GpuShaderInput> inputs;
    EXPECT_FALSE(GpuReadShaderInputs(words.data(), size, &inputs, &error)) << c.what;
  }
}

}  // namespace
}  // namespace platform
