#include "model/kt_light_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "../support/job_server_fixture.h"
#include "sh_closed_form.h"
#include "model/sh_basis.h"
#include "writers/light_probe_writer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<LightProbeSource> RandomProbes(int count, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> place(-20.0f, 20.0f), light(-0.4f, 1.2f);
  std::vector<LightProbeSource> probes(count);
  for (LightProbeSource& p : probes) {
    for (float& c : p.position) c = place(random);
    p.position[1] *= 0.2f;  // a stage is flatter than wide
    for (float& c : p.sh) c = light(random);
  }
  return probes;
}

std::vector<uint8_t> Build(const std::vector<LightProbeSource>& probes) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(BuildLightProbeSet(probes, &bytes, &error)) << error;
  return bytes;
}

// The evaluation as the light-probe job is described, in doubles, with the
// four nearest by a full search.
struct Reference {
  const std::vector<LightProbeSource>& probes;
  double history[48] = {};

  void Step(const float q[3], int bands, double rate, uint8_t texels[256]) {
    bands = bands <= 0 ? 1 : std::min(bands, 4);
    std::vector<std::pair<double, int>> by_distance;
    for (size_t i = 0; i < probes.size(); ++i) {
      double s = 0;
      for (int a = 0; a < 3; ++a) s += (q[a] - probes[i].position[a]) * double(q[a] - probes[i].position[a]);
      by_distance.emplace_back(std::sqrt(s), static_cast<int>(i));
    }
    std::sort(by_distance.begin(), by_distance.end());
    double w[4] = {1, 0, 0, 0};
    if (by_distance[0].first >= 0.0001) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += w[k] = 1 / std::sqrt(by_distance[k].first);
      for (double& x : w) x /= sum;
    }
    for (int c = 0; c < 48; ++c) {
      double blended = 0;
      for (int k = 0; k < 4; ++k) blended += w[k] * probes[by_distance[k].second].sh[c];
      history[c] = rate * blended + (1 - rate) * history[c];
    }
    for (int i = 0; i < 8; ++i) {
      for (int j = 0; j < 8; ++j) {
        const double theta = i * kPi / 7, phi = j * 2 * kPi / 8 - kPi;
        double v[3] = {0, 0, 0};
        for (int c = 0; c < 3; ++c)
          for (int k = 0; k < bands * bands; ++k) v[c] += ShClosedForm(k, theta, phi) * history[16 * c + k];
        const double d = 1 / std::max({v[0], v[1], v[2], 1.0});
        uint8_t* t = texels + (i * 8 + j) * 4;
        t[0] = static_cast<uint8_t>(std::max(v[2] * d, 0.0) * 255);
        t[1] = static_cast<uint8_t>(std::max(v[1] * d, 0.0) * 255);
        t[2] = static_cast<uint8_t>(std::max(v[0] * d, 0.0) * 255);
        t[3] = static_cast<uint8_t>(d * 255);
      }
    }
  }
};

void ExpectTexelsNear(const uint8_t* got, const uint8_t* expected, const char* what) {
  for (int i = 0; i < 256; ++i) EXPECT_NEAR(got[i], expected[i], 1) << what << " byte " << i;
}

TEST(KtLightProbeTest, NearestFourMatchAFullSearch) {
  for (int count : {4, 5, 17, 300}) {
    const auto probes = RandomProbes(count, 46u + count);
    const auto bytes = Build(probes);
    KtLightProbeSet set;
    std::string error;
    ASSERT_TRUE(ReadLightProbeSet(bytes.data(), bytes.size(), &set, &error)) << error;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-30.0f, 30.0f);
    for (int q = 0; q < 500; ++q) {
      const float p[3] = {place(random), place(random) * 0.3f, place(random)};
      std::vector<float> all;
      for (const auto& probe : probes) {
        const float dx = p[0] - probe.position[0], dy = p[1] - probe.position[1], dz = p[2] - probe.position[2];
        all.push_back(std::sqrt(dx * dx + dy * dy + dz * dz));
      }
      std::sort(all.begin(), all.end());
      KtLightProbeNearest nearest;
      FindNearestProbes(set, p, &nearest);
      for (int k = 0; k < 4; ++k) {
        ASSERT_GE(nearest.index[k], 0);
        EXPECT_NEAR(nearest.distance[k], all[k], 1e-4f) << count << " probes, query " << q << " slot " << k;
      }
    }
  }
}

TEST(KtLightProbeTest, TexelsFollowTheReferenceEvaluation) {
  BuildShBasisTable();
  const auto probes = RandomProbes(40, 3);
  const auto bytes = Build(probes);
  struct Case {
    float pos[3];
    int bands;
    float rate;
    int frames;
  } cases[] = {
      {{1.0f, 0.5f, -2.0f}, 4, 1.0f, 1},
      {{probes[7].position[0], probes[7].position[1], probes[7].position[2]}, 4, 1.0f, 1},  // on a probe
      {{5.0f, 0.0f, 5.0f}, 0, 1.0f, 1},
      {{5.0f, 0.0f, 5.0f}, 2, 1.0f, 1},
      {{5.0f, 0.0f, 5.0f}, 9, 0.1f, 12},
      {{-30.0f, 4.0f, 25.0f}, 3, 0.5f, 3},  // outside the probes
  };
  KtLightProbeSet set;
  std::string error;
  ASSERT_TRUE(ReadLightProbeSet(bytes.data(), bytes.size(), &set, &error)) << error;
  for (const Case& c : cases) {
    // The job's evaluation, frame after frame (Update's buffers are below).
    float history[48] = {};
    Reference reference{probes};
    uint8_t expected[256], got[256];
    for (int f = 0; f < c.frames; ++f) {
      EvaluateLightProbe(set, KtGetShBasisTable(), c.pos, c.bands, c.rate, history, got);
      reference.Step(c.pos, c.bands, c.rate, expected);
    }
    ExpectTexelsNear(got, expected, "case");
  }
}

TEST(KtLightProbeTest, OnAProbeBandsAndRate) {
  BuildShBasisTable();
  const auto probes = RandomProbes(12, 11);
  const auto bytes = Build(probes);
  auto run = [&](const float pos[3], int bands, float rate, int frames) {
    KtLightProbeSet set;
    std::string error;
    EXPECT_TRUE(ReadLightProbeSet(bytes.data(), bytes.size(), &set, &error));
    float history[48] = {};
    std::vector<uint8_t> out(256);
    for (int f = 0; f < frames; ++f) EvaluateLightProbe(set, KtGetShBasisTable(), pos, bands, rate, history, out.data());
    return out;
  };
  // On a probe: that probe's lighting alone, whatever its neighbours hold.
  const auto one = std::vector<LightProbeSource>{probes[3], probes[3], probes[3], probes[3]};
  std::vector<LightProbeSource> shifted = one;
  for (int k = 1; k < 4; ++k) shifted[k].position[0] += static_cast<float>(k), shifted[k].sh.fill(0.0f);
  const auto lone = Build(shifted);
  KtLightProbeSet lone_set;
  std::string error;
  ASSERT_TRUE(ReadLightProbeSet(lone.data(), lone.size(), &lone_set, &error));
  float history[48] = {};
  uint8_t on[256];
  EvaluateLightProbe(lone_set, KtGetShBasisTable(), probes[3].position, 4, 1.0f, history, on);
  EXPECT_EQ(std::vector<uint8_t>(on, on + 256), run(probes[3].position, 4, 1.0f, 1));
  // Bands 0 and 1 both use the first coefficient; 9 uses four bands.
  const float pos[3] = {2, 0, 2};
  EXPECT_EQ(run(pos, 0, 1.0f, 1), run(pos, 1, 1.0f, 1));
  EXPECT_EQ(run(pos, 9, 1.0f, 1), run(pos, 4, 1.0f, 1));
  EXPECT_NE(run(pos, 2, 1.0f, 1), run(pos, 4, 1.0f, 1));
  // Rate 1 follows at once; rate 0.1 gets there over frames.
  const auto target = run(pos, 4, 1.0f, 1);
  EXPECT_NE(run(pos, 4, 0.1f, 2), target);
  const auto late = run(pos, 4, 0.1f, 200);
  for (int i = 0; i < 256; ++i) EXPECT_NEAR(late[i], target[i], 1) << i;
}

TEST(KtLightProbeTest, DamagedSetsAreRefused) {
  const auto probes = RandomProbes(6, 5);
  const auto good = Build(probes);
  uint32_t tree;
  std::memcpy(&tree, good.data() + 8, 4);
  struct Case {
    const char* what;
    size_t offset;
    std::vector<uint8_t> bytes;
    size_t keep;  // 0: the whole file
  } cases[] = {
      {"three probes", 12, {3, 0}, 0},
      {"records past the end", 4, {0xF0, 0xFF, 0, 0}, 0},
      {"tree past the end", 8, {0xF0, 0xFF, 0, 0}, 0},
      {"cut in the tree", 0, {}, good.size() - 7},
      {"cut in the header", 0, {}, 10},
      {"root spans more nodes", tree + 10, {0xFF, 0x7F}, 0},
      {"probe index past the records", tree + 20 * 2 + 4, {6, 0}, 0},
      {"child before its parent", tree + 6, {0, 0}, 0},
      {"child outside the tree", tree + 8, {0x30, 0}, 0},
      {"split axis 3", tree + 14, {3}, 0},
      // The tree of 6: root 0 (below 1, above 6), node 1 (below leaf 2, above 3 with leaves 4 and 5).
      {"the root's two children the same subtree", tree + 8, {1, 0}, 0},
      {"a leaf taken for both sides", tree + 20 + 8, {2, 0}, 0},
      {"a child marked for the other side", tree + 20 + 17, {1}, 0},
      {"the root counting 5 probes", tree + 12, {5, 0}, 0},
      {"a probe in two leaves", tree + 40 + 4, {good[tree + 80 + 4], good[tree + 80 + 5]}, 0},
      // Found by fuzzing: a coefficient that is no number reached the texel bytes.
      {"a coefficient that is no number", 16 + 2 * 208 + 16 + 5 * 4, {0x00, 0x00, 0xC0, 0xFF}, 0},
      {"an infinite position", 16 + 3 * 208 + 4, {0x00, 0x00, 0x80, 0x7F}, 0},
      // Found by fuzzing: a tree of one leaf for six probes (the four nearest could not be filled).
      {"a tree holding one of the probes", tree + 4, {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 1, 0}, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    if (c.keep != 0) bytes.resize(c.keep);
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + c.offset);
    KtLightProbe probe;
    std::string error;
    EXPECT_FALSE(probe.SetUp(2, bytes.data(), bytes.size(), &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(probe.GetInstanceCount(), 0) << c.what;
    EXPECT_EQ(probe.Acquire(), -1) << c.what;
  }
  KtLightProbe probe;
  std::string error;
  EXPECT_TRUE(probe.SetUp(2, good.data(), good.size(), &error)) << error;
}

// Finite coefficients whose light sums past the float range still give
// bytes: straight up (row 0) bands 0 to 2 of channel 0 add up to infinity,
// whose scale is 0 and whose channel is then no number: every byte there is
// 0, and no conversion of a value that is no number is made.
TEST(KtLightProbeTest, LightPastTheFloatRangeGivesBytes) {
  BuildShBasisTable();
  auto probes = RandomProbes(6, 5);
  const auto bytes = Build(probes);
  KtLightProbeSet set;
  std::string error;
  ASSERT_TRUE(ReadLightProbeSet(bytes.data(), bytes.size(), &set, &error)) << error;
  float history[48] = {};
  for (int k : {0, 2, 6}) history[k] = 3.0e38f;
  uint8_t texels[256];
  const float pos[3] = {1, 0, 1};
  EvaluateLightProbe(set, KtGetShBasisTable(), pos, 4, 0.0f, history, texels);  // rate 0 keeps the history
  for (int b = 0; b < 32; ++b) EXPECT_EQ(texels[b], 0) << "byte " << b << " of row 0";
  // A probe set with a coefficient that is no number is not written.
  probes[1].sh[7] = std::nanf("");
  std::vector<uint8_t> refused;
  EXPECT_FALSE(BuildLightProbeSet(probes, &refused, &error));
  EXPECT_NE(error.find("probe 1"), std::string::npos) << error;
}

// Probes so far from the query that the squared distances pass the float
// range still fill the four slots, and their light is the nearest's, not a
// history of no numbers.
TEST(KtLightProbeTest, ProbesPastTheFloatRangeStillFillTheFour) {
  BuildShBasisTable();
  auto probes = RandomProbes(5, 13);
  for (size_t i = 0; i < probes.size(); ++i) {
    probes[i].position[0] = (i % 2 == 0 ? 1.0f : -1.0f) * (1.0e38f - static_cast<float>(i) * 1.0e37f);
    probes[i].position[2] = static_cast<float>(i) * 2.0e37f;
  }
  const auto bytes = Build(probes);
  KtLightProbeSet set;
  std::string error;
  ASSERT_TRUE(ReadLightProbeSet(bytes.data(), bytes.size(), &set, &error)) << error;
  const float q[3] = {0, 0, 0};
  KtLightProbeNearest nearest;
  FindNearestProbes(set, q, &nearest);
  for (int k = 0; k < 4; ++k) {
    ASSERT_GE(nearest.index[k], 0) << "slot " << k;
    ASSERT_LT(nearest.index[k], static_cast<int32_t>(set.probes.size())) << "slot " << k;
  }
  float history[48] = {};
  uint8_t texels[256];
  EvaluateLightProbe(set, KtGetShBasisTable(), q, 4, 1.0f, history, texels);
  for (int c = 0; c < 48; ++c) EXPECT_EQ(history[c], set.probes[nearest.index[0]].sh[c]) << "coefficient " << c;
}

TEST(KtLightProbeTest, InstancesAndTheBufferAJobIsWriting) {
  BuildShBasisTable();
  const auto probes = RandomProbes(10, 9);
  const auto bytes = Build(probes);
  KtLightProbe probe;
  std::string error;
  ASSERT_TRUE(probe.SetUp(0, bytes.data(), bytes.size(), &error));
  EXPECT_EQ(probe.GetInstanceCount(), 1);
  const float pos[3] = {0, 0, 0};
  EXPECT_EQ(probe.Update(-1, pos, 4, 1.0f), nullptr);  // no instance: nothing
  EXPECT_EQ(probe.Update(1, pos, 4, 1.0f), nullptr);
  EXPECT_EQ(probe.Acquire(), 0);
  EXPECT_EQ(probe.Acquire(), -1);
  probe.Release(0);
  const int32_t index = probe.Acquire();

  // With workers the job runs after the frame ends: until then there is no
  // finished texture, and afterwards Update hands out the finished one, not
  // the buffer it has just given the next job.
  KtJobServer* server = EnsureTestJobServer();
  ASSERT_NE(server, nullptr);
  const float first[3] = {3, 0, 3}, second[3] = {-8, 0, -8};
  const uint8_t* t1 = probe.Update(index, first, 4, 1.0f);
  EXPECT_EQ(t1, nullptr);
  server->EndFrame();
  const uint8_t* t2 = probe.Update(index, second, 4, 1.0f);
  ASSERT_NE(t2, nullptr);
  Reference reference{probes};
  uint8_t expected[256];
  reference.Step(first, 4, 1.0f, expected);
  ExpectTexelsNear(t2, expected, "first position");
  server->EndFrame();
  const uint8_t* t3 = probe.Update(index, second, 4, 1.0f);
  ASSERT_NE(t3, nullptr);
  EXPECT_NE(t3, t2);
  reference.Step(second, 4, 1.0f, expected);
  ExpectTexelsNear(t3, expected, "second position");
  server->EndFrame();
}


// A model standing still: once an evaluation has left the history as it found
// it, Update starts no more jobs (no worker is woken a frame for it), and the
// texels it hands out stay, bit for bit, those of a job every frame. Moving,
// or another rate, starts the jobs again. An evaluation that finished since
// the last frame shows as the other buffer handed out.
TEST(KtLightProbeTest, AStillModelStopsStartingJobsOnceItsLightSettles) {
  BuildShBasisTable();
  const auto probes = RandomProbes(10, 21);
  const auto bytes = Build(probes);
  KtLightProbe probe;
  std::string error;
  ASSERT_TRUE(probe.SetUp(1, bytes.data(), bytes.size(), &error)) << error;
  const int32_t index = probe.Acquire();
  KtLightProbeSet set;
  ASSERT_TRUE(ReadLightProbeSet(bytes.data(), bytes.size(), &set, &error)) << error;
  KtJobServer* server = EnsureTestJobServer();
  ASSERT_NE(server, nullptr);

  struct Leg {
    float pos[3];
    float rate;
    int frames;
    int quiet_from;  // the frame from which no evaluation may have run (-1: not checked)
  } legs[] = {
      {{2, 0, 2}, 1.0f, 8, 3},       // rate 1: the second evaluation already changes nothing
      {{-6, 0, 4}, 1.0f, 8, 3},      // moved: jobs again, then quiet again
      {{-6, 0, 4}, 0.25f, 400, -1},  // another rate: jobs again, settling over many frames
      {{-6, 0, 4}, 1.0f, 8, 3},
  };
  // What a job every frame would give: Update hands out the last frame's.
  float history[48] = {};
  std::vector<uint8_t> previous;
  const uint8_t* last = nullptr;
  int quiet_frames = 0;
  for (const Leg& leg : legs) {
    for (int f = 0; f < leg.frames; ++f) {
      const uint8_t* got = probe.Update(index, leg.pos, 4, leg.rate);
      if (previous.empty()) {
        EXPECT_EQ(got, nullptr);
      } else {
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(got, got + 256), previous) << "frame " << f;
        const bool evaluated = got != last;
        if (f == 1) {
          EXPECT_TRUE(evaluated) << "new inputs start a job";
        }
        if (leg.quiet_from >= 0 && f >= leg.quiet_from) {
          EXPECT_FALSE(evaluated) << "frame " << f << " of a still leg";
        }
        quiet_frames += evaluated ? 0 : 1;
      }
      last = got;
      previous.resize(256);
      EvaluateLightProbe(set, KtGetShBasisTable(), leg.pos, 4, leg.rate, history, previous.data());
      server->EndFrame();
    }
  }
  // The slow rate settles too, long before its 400 frames are over.
  EXPECT_GT(quiet_frames, 15 + 300);
}

}  // namespace
