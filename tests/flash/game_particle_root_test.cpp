// Particle roots on the logic thread: emission rates, the full-pool rule,
// lifetimes and fading, the spawn shapes and random terms, the velocity
// limits, and the configuration operations. The global random generator is
// seeded per case, so every run draws the same numbers.
#include "flash/game_particle_root.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "flash/game_particle_params.h"
#include "kernel/random.h"

namespace {

class GameParticleRootTest : public testing::Test {
 protected:
  void SetUp() override { SeedRandom(7); }

  // An active root of `capacity` whose particles live long and stand still.
  static std::unique_ptr<GameParticleRoot> Root(int32_t capacity) {
    auto root = std::make_unique<GameParticleRoot>(capacity, "test", 0);
    root->active = 1;
    root->visible = 1;
    root->life = 1000.0f;
    root->life_variance = 0.0f;
    root->velocity = KtVector{0.0f, 0.0f, 0.0f, 1.0f};
    root->sphere_radius = 0.0f;
    return root;
  }

  // Frames until the first spawned particle dies (at most `limit`).
  static int32_t FramesToDeath(GameParticleRoot& root, int32_t limit) {
    root.emission_on = 0;
    for (int32_t frame = 1; frame <= limit; ++frame) {
      root.Update();
      if (root.GetParticles()[0].IsAlive() == 0) return frame;
    }
    return -1;
  }
};

TEST_F(GameParticleRootTest, EmissionRatesFollowThePeriodTheIntervalAndTheTimeStep) {
  struct Case {
    const char* what;
    float period, interval, time_step;
    int32_t max_alive, emission_on, active, paused;
    std::vector<int32_t> alive;  // after frames 1, 2, ...
  };
  const Case cases[] = {
      {"interval 0.5: two a frame", 1, 0.5f, 1, 100, 1, 1, 0, {2, 4, 6, 8}},
      {"interval 1: one a frame", 1, 1, 1, 100, 1, 1, 0, {1, 2, 3, 4}},
      {"interval 3: one every third frame", 1, 3, 1, 100, 1, 1, 0, {0, 0, 1, 1, 1, 2}},
      {"period 2: the accumulator grows only when the timer fires", 2, 0.5f, 1, 100, 1, 1, 0, {0, 2, 2, 4}},
      {"time step 0.5: the timer fires every second frame", 1, 0.25f, 0.5f, 100, 1, 1, 0, {0, 2, 2, 4}},
      {"interval 0 is raised to 0.01", 1, 0, 0.5f, 100, 1, 1, 0, {0, 50, 50, 100}},
      {"max alive is checked once per emission, so it may be passed", 1, 0.5f, 1, 5, 1, 1, 0, {2, 4, 6, 6}},
      {"emission off", 1, 0.5f, 1, 100, 0, 1, 0, {0, 0}},
      {"inactive", 1, 0.5f, 1, 100, 1, 0, 0, {0, 0}},
      {"paused", 1, 0.5f, 1, 100, 1, 1, 1, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto root = Root(200);
    root->emission_period = c.period;
    root->emission_interval = c.interval;
    root->time_step = c.time_step;
    root->max_alive = c.max_alive;
    root->emission_on = c.emission_on;
    root->active = c.active;
    root->paused = c.paused;
    for (size_t frame = 0; frame < c.alive.size(); ++frame) {
      root->Update();
      EXPECT_EQ(root->alive_count, c.alive[frame]) << "frame " << frame + 1;
      EXPECT_EQ(root->CountAlive(), c.alive[frame]) << "frame " << frame + 1;
    }
  }
}

// The emission stops at the first spawn that finds no dead particle; that
// spawn still takes its interval, and the rest stays in the accumulator, which
// keeps growing while the pool is full. Max alive far above the pool changes
// nothing: no spawn looks past the pool.
TEST_F(GameParticleRootTest, AFullPoolStopsTheEmissionButTheAccumulatorKeepsRunning) {
  auto root = Root(2);
  root->max_alive = 1000;
  root->emission_interval = 0.25f;
  const float accumulator[] = {0.25f, 1.0f, 1.75f, 2.5f};
  for (float expected : accumulator) {
    root->Update();
    EXPECT_EQ(root->alive_count, 2);
    EXPECT_EQ(root->CountAlive(), 2);
    EXPECT_FLOAT_EQ(root->emission_accumulator, expected);
  }
  // A freed particle is taken again by the next emission, from the accumulated time.
  root->GetParticles()[1].SetAlive(0);
  root->alive_count = 1;
  root->Update();
  EXPECT_EQ(root->CountAlive(), 2);
  EXPECT_FLOAT_EQ(root->emission_accumulator, 3.0f);  // 2.5 + 1 - 0.25 (spawn) - 0.25 (failed spawn)
}

// Dead particles are taken again in pool order: the lowest first.
TEST_F(GameParticleRootTest, SpawnsReuseTheFirstDeadParticles) {
  auto root = Root(8);
  root->emission_interval = 0.125f;  // 8 a frame
  root->Update();
  ASSERT_EQ(root->CountAlive(), 8);
  for (int32_t i : {5, 2}) root->GetParticles()[i].SetLife(0.0f);  // they die in the next step
  root->Update();
  EXPECT_EQ(root->alive_count, 6);
  root->emission_interval = 0.5f;  // 2 a frame
  root->Update();
  EXPECT_EQ(root->alive_count, 8);
  for (int32_t i = 0; i < 8; ++i)
    EXPECT_EQ(root->GetParticles()[i].GetAge(), i == 2 || i == 5 ? 1.0f : 3.0f) << i;
}

// Between steps a spawn takes the first dead particle from the list the last
// step made, and searches the pool after a direct change: the same particles
// either way, through deaths, final flashes, a full pool that the emission
// still asks of, spawns between the steps and a reset.
TEST_F(GameParticleRootTest, TheStepsListOfTheDeadGivesTheSpawnsTheSearchsParticles) {
  struct Run {
    std::vector<float> trace;
    int32_t full_frames = 0;
  };
  auto run = [](bool search) {
    SeedRandom(5);
    GameParticleParams params;
    params.velocity_variance = 0.5f;
    params.size_variance = 0.5f;
    params.life = 10.0f;
    params.life_variance = 0.8f;
    params.emission_interval = 0.3f;
    params.final_flash = 1;
    params.spread = 0.2f;
    GameParticleRoot root(48, "dead", 0);
    root.ApplyParams(&params);
    root.active = 1;
    root.max_alive = 60;  // past the pool: a full pool is still asked for more
    Run out;
    for (int32_t frame = 0; frame < 120; ++frame) {
      if (search) root.GetParticles();  // as a direct change: the next spawn searches the pool
      if (frame == 70) root.Reset();
      if (frame % 9 == 4) root.Spawn();
      root.Update();
      const GameParticle* pool = static_cast<const GameParticleRoot&>(root).GetParticles();
      for (int32_t i = 0; i < root.GetCapacity(); ++i)
        out.trace.insert(out.trace.end(), {float(pool[i].IsAlive()), pool[i].GetAge(), pool[i].GetPosition().x,
                                           pool[i].GetVelocity().y, pool[i].GetSize()});
      out.trace.insert(out.trace.end(), {float(root.alive_count), root.emission_accumulator});
      out.full_frames += root.CountAlive() == root.GetCapacity();
    }
    return out;
  };
  const Run listed = run(false), searched = run(true);
  EXPECT_EQ(listed.trace, searched.trace);
  EXPECT_GT(listed.full_frames, 10);
}

// Default fade speed 0.05: 20 steps to fade in, 20 to fade out once the life
// is over; a final flash shows the particle once more at full alpha.
TEST_F(GameParticleRootTest, ParticlesLiveTheirLifeThenFadeOut) {
  struct Case {
    float life;
    int32_t final_flash;
    int32_t death;  // the frame whose step kills the particle
  };
  // Life 60: steps 60 to 79 fade out. Life 5: the fade reached only 0.2, and
  // 0.05 is not exact in binary, so four steps leave a trace and a fifth ends it.
  const Case cases[] = {{60, 0, 79}, {60, 1, 80}, {5, 0, 9}, {0, 0, 1}, {0, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "life " << c.life << ", final flash " << c.final_flash);
    auto root = Root(1);
    root->life = c.life;
    root->final_flash = c.final_flash;
    ASSERT_TRUE(root->Spawn());
    root->alive_count = 1;
    EXPECT_EQ(FramesToDeath(*root, 200), c.death);
    EXPECT_EQ(root->alive_count, 0);
  }
}

TEST_F(GameParticleRootTest, FadeRisesToOneThenFallsAndAFinalFlashShowsOnceAtFullAlpha) {
  auto root = Root(1);
  root->life = 30.0f;
  root->final_flash = 1;
  ASSERT_TRUE(root->Spawn());
  GameParticle& p = root->GetParticles()[0];
  root->emission_on = 0;
  std::vector<float> fades;
  while (p.IsAlive() != 0 && fades.size() < 100) {
    root->Update();
    fades.push_back(p.GetFade());
  }
  ASSERT_EQ(fades.size(), 50u);  // 29 steps before age 30, 20 out (the last turns into the flash), the flash
  EXPECT_NEAR(fades[0], 0.05f, 1e-6f);
  EXPECT_NEAR(fades[9], 0.5f, 1e-5f);
  EXPECT_EQ(fades[19], 1.0f);  // 20 steps in, then held
  EXPECT_EQ(fades[28], 1.0f);
  EXPECT_NEAR(fades[29], 0.95f, 1e-5f);  // age 30: the life is over
  EXPECT_NEAR(fades[47], 0.05f, 1e-5f);
  EXPECT_EQ(fades[48], 1.0f);  // the fade ran out: the flash
  EXPECT_EQ(fades[49], 0.0f);  // and gone in the next step
}

TEST_F(GameParticleRootTest, LifeVarianceIsAddedToTheLife) {
  auto root = Root(200);
  root->life = 60.0f;
  root->life_variance = 0.5f;
  for (int32_t i = 0; i < 200; ++i) ASSERT_TRUE(root->Spawn());
  float low = 1e9f, high = -1e9f;
  for (int32_t i = 0; i < 200; ++i) {
    low = std::min(low, root->GetParticles()[i].GetLife());
    high = std::max(high, root->GetParticles()[i].GetLife());
  }
  EXPECT_GE(low, 60.5f);
  EXPECT_LE(high, 61.5f);
  EXPECT_GT(high - low, 0.8f);
  EXPECT_FALSE(root->Spawn());  // the pool is full
}

TEST_F(GameParticleRootTest, SpawnShapesPlaceTheParticles) {
  // A box with its x bounds the wrong way round: the bounds are swapped for good.
  auto box = Root(100);
  box->spawn_shape = GameParticleRoot::kBox;
  box->box_min = KtVector{2.0f, -1.0f, 0.0f, 1.0f};
  box->box_max = KtVector{-2.0f, 1.0f, 0.0f, 1.0f};
  for (int32_t i = 0; i < 100; ++i) ASSERT_TRUE(box->Spawn());
  EXPECT_EQ(box->box_min.x, -2.0f);
  EXPECT_EQ(box->box_max.x, 2.0f);
  float low_x = 1e9f, high_x = -1e9f;
  for (int32_t i = 0; i < 100; ++i) {
    const KtVector& at = box->GetParticles()[i].GetPosition();
    low_x = std::min(low_x, at.x);
    high_x = std::max(high_x, at.x);
    EXPECT_GE(at.y, -1.0f);
    EXPECT_LE(at.y, 1.0f);
    EXPECT_EQ(at.z, 0.0f);
    EXPECT_EQ(at.w, 0.0f);
  }
  EXPECT_GE(low_x, -2.0f);
  EXPECT_LE(high_x, 2.0f);
  EXPECT_LT(low_x, -1.5f);
  EXPECT_GT(high_x, 1.5f);

  // A sphere: within its radius; radius 0 and unknown shapes spawn at the centre.
  auto sphere = Root(100);
  sphere->sphere_radius = 3.0f;
  for (int32_t i = 0; i < 100; ++i) {
    ASSERT_TRUE(sphere->Spawn());
    const KtVector& at = sphere->GetParticles()[i].GetPosition();
    EXPECT_LE(std::sqrt(at.x * at.x + at.y * at.y + at.z * at.z), 3.0001f);
    EXPECT_EQ(at.w, 1.0f);
  }
  struct Centre {
    int32_t shape;
    float w;
  };
  for (const Centre& c : {Centre{GameParticleRoot::kSphere, 1.0f}, Centre{5, 0.0f}}) {
    auto root = Root(1);
    root->spawn_shape = c.shape;
    root->sphere_radius = c.shape == GameParticleRoot::kSphere ? 0.0f : 3.0f;
    ASSERT_TRUE(root->Spawn());
    const KtVector& at = root->GetParticles()[0].GetPosition();
    EXPECT_EQ(at.x, 0.0f);
    EXPECT_EQ(at.y, 0.0f);
    EXPECT_EQ(at.z, 0.0f);
    EXPECT_EQ(at.w, c.w) << c.shape;
  }
}

TEST_F(GameParticleRootTest, RadialMotionFollowsTheDirectionFromTheCentre) {
  auto root = Root(2);
  root->radial = 1;
  root->spawn_shape = GameParticleRoot::kBox;
  root->box_min = root->box_max = KtVector{3.0f, 0.0f, 4.0f, 1.0f};
  root->velocity = KtVector{9.0f, 2.0f, 9.0f, 1.0f};  // only y counts: the speed outwards
  ASSERT_TRUE(root->Spawn());
  const KtVector& v = root->GetParticles()[0].GetVelocity();
  EXPECT_FLOAT_EQ(v.x, 1.2f);
  EXPECT_FLOAT_EQ(v.y, 0.0f);
  EXPECT_FLOAT_EQ(v.z, 1.6f);

  // A zero-length offset gives no direction: the particle stays where it is.
  root->box_min = root->box_max = KtVector{0.0f, 0.0f, 0.0f, 1.0f};
  root->acceleration = KtVector{0.0f, 0.5f, 0.0f, 1.0f};
  ASSERT_TRUE(root->Spawn());
  root->emission_on = 0;
  for (int32_t i = 0; i < 10; ++i) root->Update();
  const KtVector& at = root->GetParticles()[1].GetPosition();
  EXPECT_EQ(at.x, 0.0f);
  EXPECT_EQ(at.y, 0.0f);
  EXPECT_EQ(at.z, 0.0f);
}

// Burst odds K: a draw of 0 among 0..K bursts, so about one in K + 1.
TEST_F(GameParticleRootTest, BurstOddsOf20BurstAboutOneParticleIn21) {
  auto root = Root(GameParticleRoot::kMaxCapacity);
  root->burst_odds = 20;
  root->burst_lift = 1.0f;  // a burst particle rises; the others stand
  int32_t bursts = 0;
  for (int32_t i = 0; i < GameParticleRoot::kMaxCapacity; ++i) {
    ASSERT_TRUE(root->Spawn());
    bursts += root->GetParticles()[i].GetVelocity().y > 0.0f;
  }
  EXPECT_NEAR(double(bursts) / GameParticleRoot::kMaxCapacity, 1.0 / 21.0, 0.01);

  // Odds below 2 never burst.
  auto never = Root(100);
  never->burst_odds = 1;
  never->burst_lift = 1.0f;
  for (int32_t i = 0; i < 100; ++i) {
    ASSERT_TRUE(never->Spawn());
    EXPECT_EQ(never->GetParticles()[i].GetVelocity().y, 0.0f);
  }
}

// An axis accelerating towards its limit stops there; an axis without
// acceleration is not limited; the spread pushes along the offset.
TEST_F(GameParticleRootTest, VelocityStopsAtItsLimitAndTheSpreadPushesOutwards) {
  auto root = Root(1);
  root->velocity = KtVector{0.5f, 0.0f, 0.0f, 1.0f};
  root->velocity_limit = KtVector{0.0f, -1.0f, 0.0f, 1.0f};  // x is not limited: no x acceleration
  root->acceleration = KtVector{0.0f, -0.1f, 0.0f, 1.0f};
  ASSERT_TRUE(root->Spawn());
  root->emission_on = 0;
  std::vector<float> ys;
  for (int32_t i = 0; i < 14; ++i) {
    root->Update();
    ys.push_back(root->GetParticles()[0].GetVelocity().y);
  }
  EXPECT_NEAR(ys[4], -0.5f, 1e-5f);
  EXPECT_EQ(ys[10], -1.0f);
  EXPECT_EQ(ys[13], -1.0f);
  EXPECT_EQ(root->GetParticles()[0].GetVelocity().x, 0.5f);
  EXPECT_NEAR(root->GetParticles()[0].GetPosition().x, 7.0f, 1e-5f);

  auto spread = Root(1);
  spread->spawn_shape = GameParticleRoot::kBox;
  spread->box_min = spread->box_max = KtVector{1.0f, 1.0f, -1.0f, 1.0f};
  spread->velocity = KtVector{0.0f, 0.25f, 0.0f, 1.0f};
  spread->spread = 2.0f;
  ASSERT_TRUE(spread->Spawn());
  const KtVector& v = spread->GetParticles()[0].GetVelocity();
  EXPECT_GT(v.x, 0.0f);
  EXPECT_EQ(v.z, -v.x);      // along the offset's x and z
  EXPECT_EQ(v.y, 0.25f);     // y kept when not radial
}

// Each axis limited by the sign of its own acceleration (a rising axis
// from below, a falling one from above, either from the wrong side too), an
// axis without acceleration never; the position's w is not moved.
TEST_F(GameParticleRootTest, EachAxisIsLimitedOnItsOwnAndTheStepKeepsThePositionsW) {
  struct Case {
    KtVector velocity, acceleration, limit, position;
    KtVector velocities[3];  // after each step
  };
  const Case cases[] = {
      {{0.0f, 3.0f, 0.0f, 1.0f},
       {-0.5f, 0.5f, 0.5f, 1.0f},
       {-0.7f, 1.0f, 1.2f, 1.0f},
       {0.0f, 0.0f, 0.0f, 0.0f},
       {{-0.5f, 1.0f, 0.5f, 1.0f}, {-0.7f, 1.0f, 1.0f, 1.0f}, {-0.7f, 1.0f, 1.2f, 1.0f}}},
      {{3.0f, -3.0f, 0.0f, 1.0f},
       {0.0f, 0.0f, 0.0f, 1.0f},
       {1.0f, 1.0f, 1.0f, 1.0f},
       {1.0f, 2.0f, 3.0f, 1.0f},
       {{3.0f, -3.0f, 0.0f, 1.0f}, {3.0f, -3.0f, 0.0f, 1.0f}, {3.0f, -3.0f, 0.0f, 1.0f}}},
  };
  for (const Case& c : cases) {
    GameParticle p;
    p.SetAlive(1);
    p.SetLife(100.0f);
    p.SetPosition(c.position);
    p.SetVelocity(c.velocity);
    p.SetAcceleration(c.acceleration);
    p.SetVelocityLimit(c.limit);
    KtVector expected = c.position;
    for (const KtVector& v : c.velocities) {
      EXPECT_FALSE(p.Step(1.0f));
      EXPECT_EQ(p.GetVelocity().x, v.x);
      EXPECT_EQ(p.GetVelocity().y, v.y);
      EXPECT_EQ(p.GetVelocity().z, v.z);
      EXPECT_EQ(p.GetVelocity().w, 1.0f);
      expected.x += v.x;
      expected.y += v.y;
      expected.z += v.z;
    }
    EXPECT_EQ(p.GetPosition().x, expected.x);
    EXPECT_EQ(p.GetPosition().y, expected.y);
    EXPECT_EQ(p.GetPosition().z, expected.z);
    EXPECT_EQ(p.GetPosition().w, c.position.w);
  }
}

TEST_F(GameParticleRootTest, PulseRampsInHoldsAndRampsOut) {
  GameParticle p;
  p.SetAlive(1);
  p.SetLife(100.0f);
  p.SetVelocity(KtVector{0.0f, 0.0f, 0.0f, 1.0f});
  p.SetPulse(KtVector{4.0f, 0.0f, 0.0f, 1.0f}, 2.0f, 5.0f);
  // Moves per step at timer u = 1..8: ramp in to 2, held to 5, out over 2 more.
  const float moves[] = {2.0f, 4.0f, 4.0f, 4.0f, 4.0f, 2.0f, 0.0f, 0.0f};
  float x = 0.0f;
  for (float move : moves) {
    p.Step(1.0f);
    EXPECT_FLOAT_EQ(p.GetPosition().x - x, move);
    x = p.GetPosition().x;
  }
}

TEST_F(GameParticleRootTest, SeededEmissionRepeatsExactly) {
  const auto run = [] {
    SeedRandom(99);
    auto root = Root(50);
    root->sphere_radius = 2.0f;
    root->velocity_variance = 0.3f;
    root->size_variance = 0.5f;
    root->color_a[0] = 0.0f;
    root->spread = 0.1f;
    root->emission_interval = 0.2f;
    for (int32_t i = 0; i < 5; ++i) root->Update();
    std::vector<float> out;
    for (int32_t i = 0; i < 50; ++i) {
      const GameParticle& p = root->GetParticles()[i];
      out.insert(out.end(), {p.GetPosition().x, p.GetPosition().y, p.GetSize(), p.GetColor()[0]});
    }
    return out;
  };
  const std::vector<float> first = run();
  EXPECT_EQ(first, run());
  EXPECT_NE(first[0], first[4]);
}

TEST_F(GameParticleRootTest, ConfigurationCopiesResetsAndResizes) {
  GameParticleRoot root(8, nullptr, 4);
  EXPECT_STREQ(root.GetName(), GameParticleRoot::kUnnamed);
  EXPECT_EQ(root.max_alive, 8);
  EXPECT_EQ(root.texture, nullptr);  // no resident data here

  GameParticleParams params;
  params.velocity = KtVector{1.0f, 2.0f, 3.0f, 1.0f};
  params.size = 4.0f;
  params.color_b[2] = 0.5f;
  params.life = 33.0f;
  params.burst_odds = 9;
  params.emission_on = 0;
  params.draw_alpha = 0.25f;
  root.ApplyParams(&params);
  root.ApplyParams(nullptr);
  EXPECT_EQ(root.velocity.z, 3.0f);
  EXPECT_EQ(root.size, 4.0f);
  EXPECT_EQ(root.color_b[2], 0.5f);
  EXPECT_EQ(root.life, 33.0f);
  EXPECT_EQ(root.burst_odds, 9);
  EXPECT_EQ(root.emission_on, 0);
  EXPECT_EQ(root.draw_alpha, 0.25f);

  root.sphere_radius = 9.0f;
  root.ResetTexture();
  EXPECT_EQ(root.velocity.y, 0.001f);
  EXPECT_EQ(root.velocity.x, 1.0f);  // only the named fields go back
  EXPECT_EQ(root.sphere_radius, 1.0f);
  EXPECT_EQ(root.life, 120.0f);
  EXPECT_EQ(root.texture, nullptr);

  for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(root.Spawn());
  root.alive_count = 3;
  root.emission_accumulator = 0.5f;
  root.emission_timer = 0.5f;
  root.Reset();
  EXPECT_EQ(root.CountAlive(), 0);
  EXPECT_EQ(root.alive_count, 0);
  EXPECT_EQ(root.emission_accumulator, 0.0f);
  EXPECT_EQ(root.emission_timer, 0.0f);

  ASSERT_TRUE(root.Spawn());
  EXPECT_TRUE(root.Resize(8));  // the same count: the pool stays
  EXPECT_EQ(root.CountAlive(), 1);
  EXPECT_TRUE(root.Resize(20));
  EXPECT_EQ(root.GetCapacity(), 20);
  EXPECT_EQ(root.CountAlive(), 0);
  EXPECT_FALSE(root.Resize(0));
  EXPECT_FALSE(root.Resize(GameParticleRoot::kMaxCapacity + 1));
  EXPECT_EQ(root.GetCapacity(), 20);
}

}  // namespace
