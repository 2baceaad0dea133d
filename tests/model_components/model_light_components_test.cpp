#include "model_components/model_light_components.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "../support/job_server_fixture.h"
#include "model/kt2_light.h"
#include "model/kt_light_probe.h"
#include "model/light_module.h"
#include "model/sh_basis.h"
#include "model_components/light_manager_list.h"
#include "model_components/model.h"
#include "model_components/model_items.h"
#include "model_components/model_scene_tree.h"
#include "graphics/render_state.h"
#include "graphics/env.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_services.h"
#include "resource/shader_parameter_manager.h"
#include "graphics/d3d_resource.h"
#include "platform/gpu/gpu_context.h"
#include "resource/texture.h"
#include "support/small_graphic_server.h"
#include "writers/light_probe_writer.h"

namespace {

using Op::Light::LightRecord;
using Op::Light::Manager;
using Op::Light::PointConstants;

// Stand-ins for files and textures: only their addresses matter here.
const Kt2ResourceFile* File(int i) { return reinterpret_cast<const Kt2ResourceFile*>(static_cast<uintptr_t>(0x1000 * (i + 1))); }
const Kt2Texture* Texture(int file, uint32_t hash) {
  return reinterpret_cast<const Kt2Texture*>(static_cast<uintptr_t>(0x1000 * (file + 1) + hash));
}

// Nodes 0 and 2 carry light-map data (hashes 7 and 9), node 1 none. Files
// 0-9 hold texture 7; only file 1 holds texture 9.
class FakeNodes : public Op::ModelLightMapNodes {
 public:
  int32_t GetNodeCount() const override { return 3; }
  uint32_t GetLightMapHash(int32_t node) const override { return node == 0 ? 7 : node == 2 ? 9 : 0; }
  const Kt2Texture* GetLightMapSlot(int32_t node) const override { return slots[node]; }
  void SetLightMapSlot(int32_t node, const Kt2Texture* texture) override { slots[node] = texture; }
  const Kt2Texture* FindTextureByHash(const Kt2ResourceFile* file, uint32_t hash) const override {
    const int i = static_cast<int>(reinterpret_cast<uintptr_t>(file) / 0x1000) - 1;
    if (hash == 7 || (hash == 9 && i == 1)) return Texture(i, hash);
    return nullptr;
  }
  const Kt2Texture* slots[3] = {};
};

TEST(ModelLightMapTest, FilesAttachOnceDetachOnlyTheirOwnAndANinthIsRefused) {
  FakeNodes nodes;
  Op::ModelLightMap map(&nodes);
  EXPECT_TRUE(map.AddFile(File(1)));
  EXPECT_EQ(nodes.slots[0], Texture(1, 7));
  EXPECT_EQ(nodes.slots[1], nullptr);  // no light-map data: untouched
  EXPECT_EQ(nodes.slots[2], Texture(1, 9));
  EXPECT_TRUE(map.AddFile(File(1)));  // listed already: attached once
  EXPECT_EQ(map.GetFileCount(), 1);

  // File 0 lacks texture 9: node 2 is cleared by the attach, node 0 takes 7.
  EXPECT_TRUE(map.AddFile(File(0)));
  EXPECT_EQ(nodes.slots[0], Texture(0, 7));
  EXPECT_EQ(nodes.slots[2], nullptr);
  // Removing file 1 leaves node 0 alone: its texture is file 0's.
  map.RemoveFile(File(1));
  EXPECT_EQ(nodes.slots[0], Texture(0, 7));
  map.RemoveFile(File(1));  // unlisted: ignored
  EXPECT_EQ(map.GetFileCount(), 1);

  for (int i = 2; i < 9; ++i) EXPECT_TRUE(map.AddFile(File(i))) << i;
  EXPECT_EQ(map.GetFileCount(), 8);
  const Kt2Texture* before = nodes.slots[0];
  EXPECT_FALSE(map.AddFile(File(9)));  // a ninth could never be detached
  EXPECT_EQ(nodes.slots[0], before);
  EXPECT_EQ(map.GetFileCount(), 8);
  map.RemoveFile(File(8));
  EXPECT_EQ(nodes.slots[0], nullptr);

  // Slot 6's choice: the node's light map (null: black) or the given texture.
  nodes.slots[0] = Texture(3, 7);
  EXPECT_EQ(map.SelectNodeTexture(0, Texture(5, 1)), Texture(3, 7));
  EXPECT_EQ(map.SelectNodeTexture(2, Texture(5, 1)), nullptr);
  EXPECT_EQ(map.SelectNodeTexture(1, Texture(5, 1)), Texture(5, 1));
  EXPECT_EQ(map.SelectNodeTexture(1, nullptr), nullptr);
}

std::vector<uint8_t> ProbeSet(float level) {
  std::vector<LightProbeSource> probes;
  for (int i = 0; i < 5; ++i) {
    LightProbeSource p{};
    p.position[0] = static_cast<float>(i * 3);
    for (int ch = 0; ch < 3; ++ch) p.sh[ch * 16] = level;
    probes.push_back(p);
  }
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(BuildLightProbeSet(probes, &bytes, &error)) << error;
  return bytes;
}

TEST(ModelLightProbeTest, InstancesAreHeldReleasedAndNeverAskedForMinusOne) {
  BuildShBasisTable();
  const auto bytes = ProbeSet(1.0f);
  std::string error;
  KtLightProbe one, other;
  ASSERT_TRUE(one.SetUp(1, bytes.data(), bytes.size(), &error)) << error;
  ASSERT_TRUE(other.SetUp(1, bytes.data(), bytes.size(), &error)) << error;

  const uint32_t flags[] = {0x10, 0x200 | 0x4};
  Op::ModelLightProbe a, b;
  a.SetUp(flags, 1);
  EXPECT_EQ(a.IsNeeded(), 0);
  a.SetUp(flags, 2);
  EXPECT_EQ(a.IsNeeded(), 1);

  EXPECT_TRUE(a.SetProbe(&one));
  EXPECT_EQ(a.GetInstance(), 0);
  EXPECT_TRUE(a.SetProbe(&one));  // the same set: the instance is kept
  EXPECT_FALSE(b.SetProbe(&one));  // none free
  EXPECT_EQ(b.GetInstance(), -1);
  const float pos[3] = {1, 0, 0};
  b.SetUpdateCounter(5);
  b.Update(pos);  // no instance: the set is not asked, the counter restarts
  EXPECT_EQ(b.GetUpdateCounter(), 0);
  EXPECT_EQ(b.GetProbeTexels(), nullptr);

  // Moving to another set gives the first set's instance back.
  EXPECT_TRUE(a.SetProbe(&other));
  EXPECT_TRUE(b.SetProbe(&one));
  {
    Op::ModelLightProbe c;
    EXPECT_FALSE(c.SetProbe(&other));
  }
  a.ReleaseProbe();
  EXPECT_EQ(a.GetInstance(), -1);
  {
    Op::ModelLightProbe c;
    EXPECT_TRUE(c.SetProbe(&other));  // released by a, then by c's destructor
  }
  EXPECT_EQ(other.Acquire(), 0);

  // The texels come from the last finished evaluation.
  KtJobServer* server = EnsureTestJobServer();
  ASSERT_NE(server, nullptr);
  b.SetRate(1.0f);
  b.Update(pos);
  EXPECT_EQ(b.GetProbeTexels(), nullptr);
  server->EndFrame();
  b.Update(pos);
  ASSERT_NE(b.GetProbeTexels(), nullptr);
  server->EndFrame();
}

// Several game frames at once: one evaluation smoothed by what that many
// frames at the rate would leave of the old light; none for 0 frames.
TEST(ModelLightProbeTest, AnUpdateOverSeveralFramesSmoothsAsThatManyFramesWould) {
  struct Case {
    float rate;
    int32_t frames;
    float smoothing;
  };
  const Case cases[] = {{0.2f, 1, 0.2f}, {0.2f, 2, 0.36f}, {0.2f, 10, 0.8926258f}, {0.5f, 3, 0.875f}, {1.0f, 7, 1.0f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(Op::ModelLightProbe::RateOverFrames(c.rate, c.frames), c.smoothing)
        << c.rate << " over " << c.frames;
  }
  // Exactly the rate for one frame: a window frame a game frame smooths as before.
  EXPECT_EQ(Op::ModelLightProbe::RateOverFrames(0.2f, 1), 0.2f);

  BuildShBasisTable();
  const auto bytes = ProbeSet(1.0f);
  std::string error;
  KtLightProbe set;
  ASSERT_TRUE(set.SetUp(1, bytes.data(), bytes.size(), &error)) << error;
  Op::ModelLightProbe probe;
  ASSERT_TRUE(probe.SetProbe(&set));
  const float pos[3] = {1, 0, 0};
  probe.SetUpdateCounter(3);
  probe.Update(pos, 0);
  EXPECT_EQ(probe.GetUpdateCounter(), 3);  // no update at all
  EXPECT_EQ(probe.GetProbeTexels(), nullptr);
  probe.ReleaseProbe();
}

// The probe's texture: black 8 x 8 B8G8R8A8 until an evaluation has
// finished, then that evaluation's texels.
TEST(ModelLightProbeTest, TheTextureCarriesTheLastFinishedTexels) {
  q7test::SmallGraphicServer gpu;
  gpu.Start("ModelLightProbeTest", platform::GpuBackendKind::kNull);
  platform::GpuDevice* device = gpu.server->GetDevice();
  platform::GpuContext* context = gpu.server->GetImmediateContext();
  auto read_back = [&](Kt2Texture* texture) {
    platform::GpuTexture2D* source = texture->GetDeviceTexture()->GetTexture();
    platform::GpuTextureDesc desc = source->desc();
    EXPECT_EQ(desc.format, platform::GpuFormat::kBgra8Unorm);
    EXPECT_EQ(desc.width, 8u);
    desc.usage = platform::GpuUsage::kStaging;
    desc.bind = 0;
    desc.misc = 0;
    auto staging = device->CreateTexture2D(desc, nullptr);
    context->CopyResource(staging.get(), source);
    platform::GpuMappedTexture mapped;
    std::vector<uint8_t> out(256);
    EXPECT_TRUE(context->MapSubresource(staging.get(), 0, platform::GpuMapMode::kRead, &mapped));
    for (int y = 0; y < 8; ++y) std::memcpy(&out[y * 32], static_cast<uint8_t*>(mapped.data) + y * mapped.row_pitch, 32);
    context->Unmap(staging.get());
    return out;
  };

  BuildShBasisTable();
  const auto bytes = ProbeSet(2.0f);
  std::string error;
  KtLightProbe set;
  ASSERT_TRUE(set.SetUp(1, bytes.data(), bytes.size(), &error)) << error;
  Op::ModelLightProbe probe;
  ASSERT_TRUE(probe.SetProbe(&set));
  probe.SetRate(1.0f);
  Kt2Texture* texture = probe.UploadTexture(context);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(read_back(texture), std::vector<uint8_t>(256, 0));

  KtJobServer* server = EnsureTestJobServer();
  ASSERT_NE(server, nullptr);
  const float pos[3] = {4, 0, 0};
  probe.Update(pos);
  server->EndFrame();
  probe.Update(pos);
  ASSERT_NE(probe.GetProbeTexels(), nullptr);
  EXPECT_EQ(probe.UploadTexture(context), texture);  // the same texture, rewritten
  const std::vector<uint8_t> expected(probe.GetProbeTexels(), probe.GetProbeTexels() + 256);
  EXPECT_NE(expected, std::vector<uint8_t>(256, 0));
  EXPECT_EQ(read_back(texture), expected);
  server->EndFrame();
  probe.ReleaseProbe();
}

// Holds the deferred releases until the test lets them go, as the video
// resource manager holds them for the frames in flight.
class HeldReleases final : public KtIVideoResourceService {
 public:
  HeldReleases() : saved_(KtGetEngineServices().video_resources) { KtGetEngineServices().video_resources = this; }
  ~HeldReleases() override {
    Flush();
    KtGetEngineServices().video_resources = saved_;
  }
  void DeferDestroy(void* object, void (*destroy)(void*)) override { pending_.push_back({object, destroy}); }
  bool HasPendingReleases() override { return !pending_.empty(); }
  bool Holds(const void* object) const {
    for (const Pending& p : pending_)
      if (p.object == object) return true;
    return false;
  }
  void Flush() {
    for (const Pending& p : pending_) p.destroy(p.object);
    pending_.clear();
  }

 private:
  struct Pending {
    void* object;
    void (*destroy)(void*);
  };
  KtIVideoResourceService* saved_;
  std::vector<Pending> pending_;
};

// A character can go while the frame's recorded probe upload still names its
// probe texture (the window thread runs it later): the texture goes through
// the deferred release, alive until the frames in flight are done.
TEST(ModelLightProbeTest, TheTextureOutlivesItsProbeUntilTheDeferredRelease) {
  q7test::SmallGraphicServer gpu;
  gpu.Start("ModelLightProbeTest", platform::GpuBackendKind::kNull);
  HeldReleases releases;
  auto* probe = new Op::ModelLightProbe;
  Kt2Texture* texture = probe->UploadTexture(gpu.server->GetImmediateContext());
  ASSERT_NE(texture, nullptr);
  delete probe;
  EXPECT_TRUE(releases.Holds(texture)) << "the texture went at once";
  // What the recorded upload reads on the window thread.
  KtD3DResourceTexture2D* device = texture->GetDeviceTexture();
  ASSERT_NE(device, nullptr);
  EXPECT_NE(device->GetTexture(), nullptr);
  releases.Flush();
}

LightRecord PointAt(float x, float y, float z, float range, uint32_t priority, float red) {
  LightRecord r;
  std::memset(&r, 0, sizeof(r));
  r.kind = Op::Light::kLightPoint;
  r.color = KtVector{red, 0, 0, 1};
  r.attenuation = KtVector{1, 0, 0.001f, 0};
  r.intensity = 1.0f;
  r.cut_off = 0.1f;
  r.penumbra = -1.0f;
  r.animation = -1;
  r.position = KtVector{x, y, z, 1};
  r.range = range;
  r.range_freeze = 1;
  r.priority = priority;
  return r;
}

class ModelPointLightsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LightModuleSoftInit();
    Op::Light::CreateManagerList();
  }
  void TearDown() override {
    for (Manager* manager : managers_) manager->DestroyNow();
    Op::Light::DestroyManagerList();
    LightModuleSoftFinal();
  }
  Manager* Make(bool with_tree) {
    auto* manager = new Manager(&root_);
    if (with_tree) manager->SetBounds(KtVector{-55, -20, -55, 1}, KtVector{55, 20, 55, 1}, 16, 4, 16);
    Op::Light::AddManager(manager);
    managers_.push_back(manager);
    // Three point lights by the origin, strongest (priority) first: red 3, 2, 1.
    for (int i = 0; i < 3; ++i) {
      const LightRecord r = PointAt(static_cast<float>(i), 0, 0, 4, static_cast<uint32_t>(3 - i), 3.0f - i);
      manager->AddRecordCopy(&r, 0, nullptr, -1);
    }
    manager->PrePhase2();
    manager->ForEachLiveNode(manager->GetGroup(Op::Light::kLightPoint), [](Op::Light::Node* n) { n->PostPhase2(); });
    manager->PostPhase2();
    return manager;
  }
  KtTask root_{static_cast<KtTask*>(nullptr), "root"};
  std::vector<Manager*> managers_;
};

TEST_F(ModelPointLightsTest, SlotsUpToTheMaterialsCountOnly) {
  const KtMatrix identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  const KtVector lo{-1, -1, -1, 1}, hi{1, 1, 1, 1};
  for (bool tree : {true, false}) {
    SCOPED_TRACE(tree ? "tree" : "no tree");
    Manager* m = Make(tree);
    struct Case {
      uint32_t flags;
      int32_t count;
      int32_t written;
      std::vector<float> reds;  // slots 0-3; -1 kept from before
    };
    const Case cases[] = {
        {0x10, 2, 2, {3, 2, -1, -1}},  // the third light found is ignored
        {0x10, 4, 4, {3, 2, 1, 0}},     // a slot without a light is cleared
        {0x10, 9, 4, {3, 2, 1, 0}},     // above 4: four slots, nothing past them
        {0x10, 0, 0, {-1, -1, -1, -1}},
        {0x04, 4, 0, {-1, -1, -1, -1}},  // not a point-lit material
    };
    for (const Case& c : cases) {
      PointConstants out[5];
      for (PointConstants& p : out) p.color = KtVector{-1, -1, -1, -1};
      EXPECT_EQ(Op::SelectMaterialPointLights(m, c.flags, c.count, lo, hi, nullptr, identity, out), c.written)
          << c.count;
      for (int s = 0; s < 4; ++s) EXPECT_EQ(out[s].color.x, c.reds[s]) << "count " << c.count << " slot " << s;
      EXPECT_EQ(out[4].color.x, -1.0f);
    }
    m->DestroyNow();
    managers_.clear();
    Op::Light::RemoveManager(m);
  }
  // Without a manager the material's slots are cleared.
  PointConstants out[4];
  for (PointConstants& p : out) p.color = KtVector{-1, -1, -1, -1};
  const KtMatrix identity2 = identity;
  EXPECT_EQ(Op::SelectMaterialPointLights(nullptr, 0x10, 3, lo, hi, nullptr, identity2, out), 3);
  EXPECT_EQ(out[2].color.x, 0.0f);
  EXPECT_EQ(out[3].color.x, -1.0f);
}

TEST(ModelPointLightsBoxTest, ARotatedBoxGrowsToItsEightCorners) {
  // 45 degrees about y, then moved by (10, 0, 0).
  const float s = std::sqrt(0.5f);
  const KtMatrix world{{{s, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, s, 0}, {10, 0, 0, 1}}};
  KtVector lo, hi;
  Op::TransformBox(KtVector{-1, -2, -1, 1}, KtVector{1, 2, 1, 1}, world, &lo, &hi);
  EXPECT_NEAR(lo.x, 10 - 2 * s, 1e-5f);
  EXPECT_NEAR(hi.x, 10 + 2 * s, 1e-5f);
  EXPECT_NEAR(lo.z, -2 * s, 1e-5f);
  EXPECT_NEAR(hi.z, 2 * s, 1e-5f);
  EXPECT_NEAR(lo.y, -2, 1e-5f);
  EXPECT_NEAR(hi.y, 2, 1e-5f);
}

// The box's bounds are the eight transformed corners' exact float bounds
// (a corner off the w = 1 plane divided through, the first and last taken as
// they are), for affine worlds of every sign pattern and for projective ones.
TEST(ModelPointLightsBoxTest, TheBoundsAreTheCornersOwnFloats) {
  const auto corner_walk = [](const KtVector& a, const KtVector& b, const KtMatrix& world, KtVector* lo,
                              KtVector* hi) {
    float l[3] = {INFINITY, INFINITY, INFINITY}, h[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (int32_t corner = 0; corner < 8; ++corner) {
      KtVector p = Kt2LightTransform(
          KtVector{(corner & 1) ? b.x : a.x, (corner & 2) ? b.y : a.y, (corner & 4) ? b.z : a.z, 1.0f}, world);
      if (corner != 0 && corner != 7 && p.w != 0.0f && p.w != 1.0f) {
        p.x /= p.w;
        p.y /= p.w;
        p.z /= p.w;
      }
      const float v[3] = {p.x, p.y, p.z};
      for (int32_t c = 0; c < 3; ++c) {
        l[c] = std::min(l[c], v[c]);
        h[c] = std::max(h[c], v[c]);
      }
    }
    *lo = KtVector{l[0], l[1], l[2], 1.0f};
    *hi = KtVector{h[0], h[1], h[2], 1.0f};
  };
  // Unround rotations, scales, mirrors and offsets, and two projective ones.
  const KtMatrix worlds[] = {
      {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
      {{{0.7071068f, 0.1f, -0.7071068f, 0}, {-0.3f, 0.9539392f, 0.01f, 0}, {0.6f, -0.2f, 0.7746f, 0},
        {10.1f, -3.3f, 0.7f, 1}}},
      {{{-1.37f, 0.0f, 0.0f, 0}, {0.0f, 0.0f, 2.9f, 0}, {0.0f, -0.31f, 0.0f, 0}, {-1e3f, 1e-3f, 123.456f, 1}}},
      {{{0.123f, -4.56f, 7.89f, 0}, {-0.0f, 3.21f, -6.54f, 0}, {9.87f, 0.654f, -0.321f, 0}, {0.5f, 0.25f, -0.125f, 1}}},
      {{{1, 0, 0, 0.25f}, {0, 1, 0, 0}, {0, 0, 1, 0.5f}, {0, 0, 0, 1}}},
      {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1, -1}, {0, 0, 3, 2}}},
  };
  const KtVector boxes[][2] = {
      {{-1, -2, -1, 1}, {1, 2, 1, 1}},
      {{0.3f, -7.77f, 1e-4f, 1}, {0.31f, 5.5f, 2.25f, 1}},
      {{-123.4f, 0.0f, -0.0f, 1}, {-5.6f, 0.0f, 0.0f, 1}},
      {{3.3333f, 3.3333f, 3.3333f, 1}, {3.3333f, 3.3333f, 3.3333f, 1}},
  };
  for (size_t w = 0; w < std::size(worlds); ++w) {
    for (size_t b = 0; b < std::size(boxes); ++b) {
      SCOPED_TRACE(testing::Message() << "world " << w << " box " << b);
      KtVector lo, hi, want_lo, want_hi;
      Op::TransformBox(boxes[b][0], boxes[b][1], worlds[w], &lo, &hi);
      corner_walk(boxes[b][0], boxes[b][1], worlds[w], &want_lo, &want_hi);
      // EXPECT_EQ on floats: equal values, a zero's sign aside.
      EXPECT_EQ(lo.x, want_lo.x);
      EXPECT_EQ(lo.y, want_lo.y);
      EXPECT_EQ(lo.z, want_lo.z);
      EXPECT_EQ(hi.x, want_hi.x);
      EXPECT_EQ(hi.y, want_hi.y);
      EXPECT_EQ(hi.z, want_hi.z);
    }
  }
}

}  // namespace

namespace {

// The specular constants go out only with both enable bits 0x4 and 0x10, as
// the material's two specular values (the defaults 2 and 1 of a material read
// without its own).
TEST(ModelSpecularConstantsTest, OnlyWithBothEnableBits) {
  KtDynamicPacketServer pool{1 << 20};
  KtDynamicPacket packet{"specular", 1 << 16};
  KtEnv env{"specular", &packet};
  env.BeginFrame();
  KtShaderParameterManager* parameters = KtShaderParameterManager::GetInstance();
  ASSERT_NE(parameters, nullptr);
  const int32_t power = parameters->GetIndex("_kt_spec_power");
  const int32_t intensity = parameters->GetIndex("_kt_spec_intensity");
  const struct {
    uint32_t flags;
    bool set;
  } cases[] = {{0x0, false}, {0x4, false}, {0x10, false}, {0x14, true}, {0x101C, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    Op::ModelMaterial material;
    material.SetFlag(0xFFFFFFFFu, false);
    material.SetFlag(c.flags, true);
    env.PushState();
    EXPECT_EQ(Op::SetMaterialSpecularConstants(env, material), c.set);
    const KtRenderState* state = env.state();
    ASSERT_NE(state, nullptr);
    if (c.set) {
      ASSERT_NE(state->constants[power], nullptr);
      ASSERT_NE(state->constants[intensity], nullptr);
      EXPECT_EQ(state->constants[power]->values[0], 2.0f);
      EXPECT_EQ(state->constants[intensity]->values[0], 1.0f);
    } else {
      EXPECT_EQ(state->constants[power], nullptr);
      EXPECT_EQ(state->constants[intensity], nullptr);
    }
    env.PopState();
  }
  env.EndFrame();
}

}  // namespace

namespace {

// What slot `slot` of the env holds (null: nothing bound).
const void* Bound(KtEnv& env, int32_t slot) {
  const KtTextureSlot* s = env.state()->pipeline->textures[slot];
  return s != nullptr ? s->texture : nullptr;
}

}  // namespace

// The model's draw hooks bind each node's light map in slot 6 in the colour
// and concentration passes (the black texture while no file gives a mapped
// node its map) and never in the other passes; a node without light-map
// data leaves slot 6 as it was.
TEST(ModelLightHooksTest, NodeLightMapsBoundByPass) {
  q7test::SmallGraphicServer gpu;
  gpu.Start("ModelLightHooksTest", platform::GpuBackendKind::kNull);
  KtDynamicPacketServer pool{1 << 20};
  KtDynamicPacket packet{"lightmaps", 1 << 16};
  KtEnv env{"lightmaps", &packet};
  env.BeginFrame();

  Op::Model model;
  Op::ModelMaterial material;
  Kt2ModelDrawMatrices matrices{};
  for (int32_t i = 0; i < 4; ++i) matrices.world.m[i][i] = 1.0f;
  const Kt2Texture* map = Texture(3, 7);
  const Kt2Texture* before = Texture(5, 1);
  Op::ModelNodeRecord mapped{};
  mapped.flags = Op::ModelNodeRecord::kLightMapData;
  mapped.light_map_data = 7;
  mapped.light_map_slot = map;
  Op::ModelNodeRecord plain{};

  using P = Op::ModelDrawParams;
  const struct {
    uint32_t pass_flags;
    int32_t mask_set;
    const Op::ModelNodeRecord* node;
    const void* expected;
  } cases[] = {
      {0, 0, &mapped, map},          {0, 1, &mapped, map},       {P::kConcentration, 0, &mapped, map},
      {P::kConcentration, 1, &mapped, map}, {P::kShadowDepth, 0, &mapped, before}, {P::kEdge, 1, &mapped, before},
      {P::kSilhouette, 1, &mapped, before}, {0, 0, &plain, before},   {0, 1, nullptr, before},
  };
  Op::ModelDrawParams params;
  model.FillDrawParams(&params, false, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE("pass " + std::to_string(c.pass_flags) + " mask set " + std::to_string(c.mask_set) +
                 (c.node == &mapped ? " mapped" : c.node == &plain ? " plain" : " no record"));
    params.pass_flags = c.pass_flags;
    env.PushState();
    env.SetTexture(6, before);
    env.SetTextureAddress(6, 2);
    model.GetDrawer().ApplyMeshHook(&env, material, c.node, matrices, params, c.mask_set);
    EXPECT_EQ(Bound(env, 6), c.expected);
    env.PopState();
  }

  // A mapped node whose file is gone binds the black texture, clamped to
  // address mode 0; made at set-up only when some node has light-map data.
  struct NoMaps : FakeNodes {
    uint32_t GetLightMapHash(int32_t) const override { return 0; }
  } no_maps;
  Op::ModelLightMap unmapped(&no_maps);
  unmapped.SetUp();
  FakeNodes nodes;
  Op::ModelLightMap maps(&nodes);
  maps.SetUp();
  env.PushState();
  env.SetTexture(6, before);
  unmapped.BindNodeTexture(&env, 0, nullptr);
  EXPECT_EQ(Bound(env, 6), before);  // no data on any node: nothing to bind
  maps.BindNodeTexture(&env, 0, nullptr);
  const void* black = Bound(env, 6);
  EXPECT_NE(black, nullptr);
  EXPECT_NE(black, before);
  EXPECT_EQ(env.state()->pipeline->textures[6]->sampler->address[0], 0);
  maps.BindNodeTexture(&env, 1, map);  // no data: the given texture
  EXPECT_EQ(Bound(env, 6), map);
  env.PopState();
  env.EndFrame();
}

// The probe's share of the material hook: "lightProbeFactor" only when a
// material of the model asked for the probe, slot 12 only for such a
// material, and only once the probe has its texture.
TEST(ModelLightHooksTest, ProbeFactorAndTextureByMaterialFlag) {
  q7test::SmallGraphicServer gpu;
  gpu.Start("ModelLightHooksTest", platform::GpuBackendKind::kNull);
  KtDynamicPacketServer pool{1 << 20};
  KtDynamicPacket packet{"probe", 1 << 16};
  KtEnv env{"probe", &packet};
  env.BeginFrame();
  const int32_t factor_id = KtShaderParameterManager::GetInstance()->GetIndex("lightProbeFactor");
  auto factor = [&]() -> float {
    const KtRenderState* state = env.state();
    return factor_id > 0 && state->constants[factor_id] != nullptr ? state->constants[factor_id]->values[0] : -1.0f;
  };

  Op::Model model;
  Op::ModelMaterial lit, probed;
  probed.SetFlag(Op::ModelLightProbe::kMaterialFlagLightProbe, true);
  Op::ModelDrawParams params;
  model.FillDrawParams(&params, false, nullptr);
  Op::ModelLightProbe& probe = model.GetLightProbe();
  probe.SetFactor(0.25f);

  env.PushState();
  model.GetDrawer().ApplyMaterialHook(&env, probed, params, 1);
  EXPECT_EQ(factor(), -1.0f);  // no material needs it: not written
  EXPECT_EQ(Bound(env, 12), nullptr);  // no texture yet
  const uint32_t flags[] = {0, Op::ModelLightProbe::kMaterialFlagLightProbe};
  probe.SetUp(flags, 2);
  Kt2Texture* texture = probe.UploadTexture(nullptr);
  ASSERT_NE(texture, nullptr);
  model.GetDrawer().ApplyMaterialHook(&env, lit, params, 1);
  EXPECT_FLOAT_EQ(factor(), 0.25f);
  EXPECT_EQ(Bound(env, 12), nullptr);  // the material does not sample the probe
  model.GetDrawer().ApplyMaterialHook(&env, probed, params, 0);
  EXPECT_EQ(Bound(env, 12), texture);
  env.PopState();
  env.PushState();
  params.pass_flags = Op::ModelDrawParams::kShadowDepth;  // no lighting in the depth pass
  model.GetDrawer().ApplyMaterialHook(&env, probed, params, 0);
  EXPECT_EQ(Bound(env, 12), nullptr);
  env.PopState();
  env.EndFrame();
}
