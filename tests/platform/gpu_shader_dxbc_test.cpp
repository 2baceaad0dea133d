// Direct3D shader-model-5 byte code through the GPU layer: our own containers
// (tests/support/dxbc_writer) translated by vkd3d-shader into valid SPIR-V with
// the layer's bindings in the caller's set and the inputs of the signature at
// the locations the translation gives them; malformed containers refused with
// one line; a helper process ended mid-translation or stalled past its
// deadline costs that shader alone (one line), the next one a new helper.
#include "platform/gpu/gpu_shader_dxbc.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/gpu/gpu_dxbc_translator.h"
#include "platform/gpu/gpu_shader_module.h"
#include "support/dxbc_writer.h"
#include "support/spirv_facts.h"

namespace platform {
namespace {

using q7test::DxbcBytes;

std::string Describe(const std::vector<GpuShaderInput>& inputs) {
  std::string text;
  for (const GpuShaderInput& input : inputs) {
    text += input.semantic + "/" + std::to_string(input.semantic_index) + "@" + std::to_string(input.location) + " ";
  }
  return text;
}

uint32_t U32(const DxbcBytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
void SetU32(DxbcBytes* b, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = uint8_t(value >> (8 * i));
}
// Rewrites the checksum after a patch, so only the patch is under test.
void Reseal(DxbcBytes* b) {
  uint32_t digest[4];
  GpuDxbcChecksum(b->data(), b->size(), digest);
  for (int i = 0; i < 4; ++i) SetU32(b, 4 + 4 * i, digest[i]);
}
// The offset of the data of the container's chunk `tag`.
size_t ChunkData(const DxbcBytes& b, const char* tag) {
  for (uint32_t i = 0; i < U32(b, 28); ++i) {
    const uint32_t offset = U32(b, 32 + 4 * i);
    if (std::memcmp(&b[offset], tag, 4) == 0) return offset + 8;
  }
  ADD_FAILURE() << "no chunk " << tag;
  return 0;
}

TEST(GpuShaderDxbc, ShadersTranslateWithTheLayersBindingsInTheCallersSet) {
  const struct {
    const char* what;
    DxbcBytes code;
    GpuShaderStage stage;
    const char* inputs;
    std::set<uint32_t> bindings;
  } cases[] = {
      {"pass-through vertex shader",
       q7test::DxbcPassThroughVertexShader(),
       GpuShaderStage::kVertex,
       "POSITION/0@0 COLOR/0@1 ",
       {}},
      {"constant colour", q7test::DxbcConstantColourPixelShader(), GpuShaderStage::kPixel, "", {0}},
      {"textured, slots 0", q7test::DxbcTexturedPixelShader(false), GpuShaderStage::kPixel, "", {0, 16, 32}},
      {"textured, cb1 s1 t2", q7test::DxbcTexturedPixelShader(true), GpuShaderStage::kPixel, "", {1, 17, 34}},
      {"raw UAV 2", q7test::DxbcStoreComputeShader(), GpuShaderStage::kCompute, "", {162}},
  };
  for (const auto& c : cases) {
    GpuShaderModule module;
    std::string error;
    ASSERT_TRUE(GpuPrepareShaderModule(c.code.data(), c.code.size(), c.stage, 2, &module, &error))
        << c.what << ": " << error;
    EXPECT_TRUE(module.from_dxbc) << c.what;
    EXPECT_EQ(module.entry_point, "main") << c.what;
    EXPECT_EQ(Describe(module.inputs), c.inputs) << c.what;
    const q7test::SpirvFacts facts = q7test::ReadSpirvFacts(module.spirv);
    ASSERT_TRUE(facts.well_formed) << c.what;
    std::set<uint32_t> bindings;
    for (const auto& [id, binding] : facts.bindings) {
      bindings.insert(binding);
      EXPECT_EQ(facts.sets.count(id) != 0 ? facts.sets.at(id) : 99u, 2u) << c.what;
    }
    EXPECT_EQ(bindings, c.bindings) << c.what;
    // The signature's registers are the locations of the translation's inputs.
    std::set<uint32_t> spirv_locations, signature_registers;
    for (const auto& [id, location] : facts.locations) {
      if (facts.storage.count(id) != 0 && facts.storage.at(id) == 1 && facts.built_ins.count(id) == 0)
        spirv_locations.insert(location);
    }
    for (const GpuShaderInput& input : module.inputs) signature_registers.insert(input.location);
    if (c.stage == GpuShaderStage::kVertex) {
      EXPECT_EQ(spirv_locations, signature_registers) << c.what;
    }
    EXPECT_EQ(q7test::ValidateSpirv(module.spirv), "") << c.what;
  }
}

// A vertex shader reading three inputs at registers 0, 2 and 5, one of them
// with an index and a lower-case name, beside a system value; in the extended
// signature layout when asked.
DxbcBytes ThreeInputVertexShader(bool extended) {
  q7test::DxbcProgram program(q7test::DxbcProgram::kVertex);
  program.DclInput(0, 0xF).DclInput(2, 0x3).DclInput(5, 0x7).DclOutputPosition(0).DclOutput(1, 0xF).DclOutput(2, 0xF);
  program.Mov(q7test::DxbcOutput(0), q7test::DxbcInput(0))
      .Mov(q7test::DxbcOutput(1), q7test::DxbcInput(2, "xyxy"))
      .Mov(q7test::DxbcOutput(2), q7test::DxbcInput(5, "xyzz"))
      .Ret();
  const std::vector<q7test::DxbcSignatureElement> inputs = {{"POSITION", 0, 0, 3, 0, 0xF, 0xF},
                                                            {"texcoord", 3, 0, 3, 2, 0x3, 0x3},
                                                            {"SV_VertexID", 0, 6, 1, 4, 0x1, 0x0},
                                                            {"NORMAL", 0, 0, 3, 5, 0x7, 0x7}};
  return q7test::DxbcContainer({{extended ? "ISG1" : "ISGN", q7test::DxbcSignature(inputs, extended)},
                                {"OSGN", q7test::DxbcSignature({{"SV_Position", 0, 1, 3, 0, 0xF, 0},
                                                                {"COLOR", 0, 0, 3, 1, 0xF, 0},
                                                                {"COLOR", 1, 0, 3, 2, 0xF, 0}})},
                                {"SHEX", program.Finish()}});
}

TEST(GpuShaderDxbc, VertexInputsComeFromEitherSignatureLayout) {
  for (const bool extended : {false, true}) {
    const DxbcBytes code = ThreeInputVertexShader(extended);
    std::vector<GpuShaderInput> inputs;
    std::string error;
    ASSERT_TRUE(GpuReadShaderInputs(code.data(), code.size(), &inputs, &error)) << error;
    EXPECT_EQ(Describe(inputs), "POSITION/0@0 TEXCOORD/3@2 NORMAL/0@5 ") << extended;
    GpuShaderModule module;
    ASSERT_TRUE(GpuPrepareShaderModule(code.data(), code.size(), GpuShaderStage::kVertex, 0, &module, &error)) << error;
    EXPECT_EQ(Describe(module.inputs), Describe(inputs));
    const q7test::SpirvFacts facts = q7test::ReadSpirvFacts(module.spirv);
    std::set<uint32_t> locations;
    for (const auto& [id, location] : facts.locations) {
      if (facts.storage.count(id) != 0 && facts.storage.at(id) == 1 && facts.built_ins.count(id) == 0)
        locations.insert(location);
    }
    EXPECT_EQ(locations, (std::set<uint32_t>{0, 2, 5}));
  }
}

TEST(GpuShaderDxbc, TheChecksumIsTheOneTheTranslatorChecks) {
  // The writer seals with GpuDxbcChecksum and vkd3d-shader accepts it (above);
  // here, containers whose last block has room for the bit count or not
  // (remainders either side of 56 bytes) are accepted as well, and a changed
  // byte anywhere after the checksum is noticed.
  for (uint32_t padding = 0; padding < 16; ++padding) {
    DxbcBytes code = q7test::DxbcContainer({{"ISGN", q7test::DxbcSignature({})},
                                            {"OSGN", q7test::DxbcSignature({{"SV_Target", 0, 0, 3, 0, 0xF, 0}})},
                                            {"SHEX", q7test::DxbcProgram(q7test::DxbcProgram::kPixel).Ret().Finish()},
                                            {"PADD", DxbcBytes(4 * padding, 0x5A)}});
    GpuShaderModule module;
    std::string error;
    EXPECT_TRUE(GpuPrepareShaderModule(code.data(), code.size(), GpuShaderStage::kPixel, 0, &module, &error))
        << code.size() % 64 << ": " << error;
    code.back() ^= 0x40;
    EXPECT_FALSE(GpuPrepareShaderModule(code.data(), code.size(), GpuShaderStage::kPixel, 0, &module, &error));
    EXPECT_EQ(error, "DXBC container checksum does not match");
  }
}

TEST(GpuShaderDxbc, MalformedContainersAreRefusedWithOneLine) {
  const DxbcBytes base = ThreeInputVertexShader(false);
  const size_t signature = ChunkData(base, "ISGN");
  const size_t program = ChunkData(base, "SHEX");
  const struct {
    const char* what;
    std::function<void(DxbcBytes*)> patch;
    const char* expected;
    bool reseal;
  } cases[] = {
      {"truncated", [](DxbcBytes* b) { b->resize(b->size() - 9); }, "claims", false},
      {"shorter than its header", [](DxbcBytes* b) { b->resize(31); }, "neither SPIR-V nor DXBC", false},
      {"a total size below the header", [](DxbcBytes* b) { SetU32(b, 24, 16); }, "claims 16 bytes", false},
      {"a changed byte", [](DxbcBytes* b) { (*b)[40] ^= 1; }, "checksum does not match", false},
      {"a chunk table past the end", [](DxbcBytes* b) { SetU32(b, 28, 0x40000000); }, "chunk table", true},
      {"a chunk offset past the end", [](DxbcBytes* b) { SetU32(b, 36, uint32_t(b->size())); }, "lies outside", true},
      {"a chunk offset inside the table", [](DxbcBytes* b) { SetU32(b, 32, 8); }, "lies outside", true},
      {"a chunk size past the end", [=](DxbcBytes* b) { SetU32(b, signature - 4, 0x7FFFFFF0); }, "runs past", true},
      {"a signature name outside it", [=](DxbcBytes* b) { SetU32(b, signature + 8 + 24, 0x10000); },
       "element 1 has its name at 65536", true},
      {"a signature name running to its end",
       [=](DxbcBytes* b) {
         SetU32(b, signature + 8 + 24, U32(*b, signature - 4) - 1);
         b->at(signature + U32(*b, signature - 4) - 1) = 'X';
       },
       "outside the signature", true},
      {"more signature elements than bytes", [=](DxbcBytes* b) { SetU32(b, signature, 1000); }, "runs past its", true},
      {"signature elements starting past it", [=](DxbcBytes* b) { SetU32(b, signature + 4, 0xFFFFFFF0); },
       "runs past its", true},
      {"a chunk tag with a line break",
       [=](DxbcBytes* b) {
         std::memcpy(&(*b)[signature - 8], "IS\nN", 4);
         SetU32(b, signature - 4, 0x7FFFFFF0);
       },
       "chunk 0 (IS?N)", true},
      {"no shader chunk", [=](DxbcBytes* b) { std::memcpy(&(*b)[program - 8], "JUNK", 4); }, "no shader chunk", true},
      {"more tokens than the chunk", [=](DxbcBytes* b) { SetU32(b, program + 4, 0x01000000); }, "does not fit", true},
      {"shader model 3", [=](DxbcBytes* b) { SetU32(b, program, 1u << 16 | 3 << 4); }, "model 3.0", true},
      {"shader model 5.1", [=](DxbcBytes* b) { SetU32(b, program, 1u << 16 | 5 << 4 | 1); }, "model 5.1", true},
      {"a geometry shader", [=](DxbcBytes* b) { SetU32(b, program, 2u << 16 | 5 << 4); }, "a geometry shader", true},
      {"an instruction longer than the program",
       [=](DxbcBytes* b) { SetU32(b, program + 8, U32(*b, program + 8) | 0x7F000000); }, "has a length of 127", true},
      {"an unknown opcode", [=](DxbcBytes* b) { SetU32(b, program + 8, U32(*b, program + 8) | 0x7FF); },
       "vkd3d-shader refused", true},
  };
  for (const auto& c : cases) {
    DxbcBytes code = base;
    c.patch(&code);
    if (c.reseal) Reseal(&code);
    GpuShaderModule module;
    std::string error;
    EXPECT_FALSE(GpuPrepareShaderModule(code.data(), code.size(), GpuShaderStage::kVertex, 0, &module, &error))
        << c.what;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": " << error;
  }
  // Token streams that vkd3d-shader 1.2 would stop the process on are refused first.
  const auto pixel_shader = [](const std::function<void(q7test::DxbcProgram*)>& body) {
    q7test::DxbcProgram program(q7test::DxbcProgram::kPixel);
    program.DclOutput(0, 0xF);
    body(&program);
    program.Ret();
    return q7test::DxbcContainer({{"ISGN", q7test::DxbcSignature({{"TEXCOORD", 0, 0, 3, 1, 0x3, 0x3}})},
                                  {"OSGN", q7test::DxbcSignature({{"SV_Target", 0, 0, 3, 0, 0xF, 0}})},
                                  {"SHEX", program.Finish()}});
  };
  const struct {
    const char* what;
    DxbcBytes code;
    const char* expected;
  } streams[] = {
      {"a temporary past dcl_temps",
       pixel_shader([](auto* p) { p->DclTemps(1).Mov(q7test::DxbcOutput(0), q7test::DxbcTempSource(1)); }),
       "uses r1 of 1 declared temporaries"},
      {"an undeclared texture", pixel_shader([](auto* p) {
         p->DclTemps(1).DclSampler(0).Sample(q7test::DxbcTemp(0), q7test::DxbcInput(1, "xyxx"), q7test::DxbcResource(3),
                                             q7test::DxbcSampler(0));
       }),
       "uses register 3 of type 7 without declaring it"},
      {"an undeclared constant buffer",
       pixel_shader([](auto* p) { p->DclConstantBuffer(0, 1).Mov(q7test::DxbcOutput(0), q7test::DxbcConstant(1, 0)); }),
       "uses register 1 of type 8 without declaring it"},
      {"a register type of no shader stage here", pixel_shader([](auto* p) {
         p->Mov(q7test::DxbcOutput(0), q7test::DxbcOperand{{0x00114002u, 0}});
       }),
       "has the register type 20"},
      {"a chained extended operand", pixel_shader([](auto* p) {
         p->Mov(q7test::DxbcOutput(0), q7test::DxbcOperand{{0x80104002u | 0xE40u, 0x80000041u, 0, 1}});
       }),
       "extended token 0x80000041"},
  };
  for (const auto& c : streams) {
    GpuShaderModule module;
    std::string error;
    EXPECT_FALSE(GpuPrepareShaderModule(c.code.data(), c.code.size(), GpuShaderStage::kPixel, 0, &module, &error))
        << c.what;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
  }

  // The same container for another stage.
  GpuShaderModule module;
  std::string error;
  EXPECT_FALSE(GpuPrepareShaderModule(base.data(), base.size(), GpuShaderStage::kPixel, 0, &module, &error));
  EXPECT_EQ(error, "DXBC shader is a vertex shader, not a pixel shader");
  const DxbcBytes pixel = q7test::DxbcConstantColourPixelShader();
  std::vector<GpuShaderInput> inputs;
  EXPECT_FALSE(GpuReadShaderInputs(pixel.data(), pixel.size(), &inputs, &error));
  EXPECT_EQ(error, "DXBC shader is a pixel shader, not a vertex shader");
}

// The helper ended by a signal while it translates, and one that gives no
// answer before its deadline: each costs that shader one line, and the next
// shader is translated by a new helper.
TEST(GpuShaderDxbc, AHelperEndedOrStalledRefusesThatShaderAndTheNextGetsANewOne) {
  const DxbcBytes code = q7test::DxbcConstantColourPixelShader();
  auto translate = [&](std::string* error) {
    GpuShaderModule module;
    return GpuPrepareShaderModule(code.data(), code.size(), GpuShaderStage::kPixel, 0, &module, error);
  };
  std::string error;
  ASSERT_TRUE(translate(&error)) << error;
  const int32_t first = GpuDxbcHelperProcess();
  ASSERT_GT(first, 0);

  GpuDxbcFaultNextTranslation(GpuDxbcFault::kKilled);
  EXPECT_FALSE(translate(&error));
  EXPECT_EQ(error, "vkd3d-shader stopped on the DXBC shader (signal 9)");
  ASSERT_TRUE(translate(&error)) << error;
  const int32_t second = GpuDxbcHelperProcess();
  ASSERT_GT(second, 0);
  EXPECT_NE(second, first);

  GpuDxbcSetAnswerTime(std::chrono::milliseconds(200));
  GpuDxbcFaultNextTranslation(GpuDxbcFault::kStalled);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(translate(&error));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  GpuDxbcSetAnswerTime(std::chrono::milliseconds(0));
  EXPECT_EQ(error, "vkd3d-shader did not finish the DXBC shader in time");
  EXPECT_EQ(GpuDxbcHelperProcess(), 0) << "the stalled helper was ended";
  EXPECT_NE(::kill(second, 0), 0) << "and reaped";
  ASSERT_TRUE(translate(&error)) << error;
  EXPECT_NE(GpuDxbcHelperProcess(), second);

  // A helper that ended between translations costs no shader: one started
  // by a thread that has ended since (the helper ends with the thread that
  // forked it), and one ended by a signal.
  const auto gone = [](int32_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) == 0;  // until it has ended, left to its parent to reap
  };
  GpuDxbcFaultNextTranslation(GpuDxbcFault::kKilled);
  EXPECT_FALSE(translate(&error));
  std::thread starter([&] { EXPECT_TRUE(translate(&error)) << error; });
  starter.join();
  const int32_t orphan = GpuDxbcHelperProcess();
  ASSERT_GT(orphan, 0);
  ASSERT_TRUE(gone(orphan));
  EXPECT_TRUE(translate(&error)) << error;
  const int32_t idle = GpuDxbcHelperProcess();
  ASSERT_GT(idle, 0);  // (a pid of 0 would signal the whole process group)
  EXPECT_NE(idle, orphan);
  ASSERT_EQ(::kill(idle, SIGKILL), 0);
  ASSERT_TRUE(gone(idle));
  EXPECT_TRUE(translate(&error)) << error;
  EXPECT_NE(GpuDxbcHelperProcess(), idle);
}

}  // namespace
}  // namespace platform
