// 3D listeners and sources: where a positional player's sound is placed
// (distance attenuation, pan from the listener's front and top), and that the
// mix follows it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sound/cri_atom_ex.h"
#include "sound/cri_atom_ex_player.h"
#include "sound/sound_library.h"
#include "sound/sound_source.h"

namespace {

struct Listener {
  CriAtomEx3dListener* handle = CriAtomEx3dListenerCreate();
  ~Listener() { CriAtomEx3dListenerDestroy(handle); }
};
struct Source {
  CriAtomEx3dSource* handle = CriAtomEx3dSourceCreate();
  ~Source() { CriAtomEx3dSourceDestroy(handle); }
};

TEST(Sound3dTest, DistanceAttenuatesAndDirectionPans) {
  struct Case {
    CriAtomExVector front, top, source;
    float factor;
    float gain, pan;
  };
  const CriAtomExVector z{0, 0, 1}, y{0, 1, 0}, x{1, 0, 0};
  const Case cases[] = {
      {z, y, {0, 0, 1}, 1.0f, 1.0f, 0.0f},      // straight ahead, within one unit
      {z, y, {5, 0, 0}, 1.0f, 0.2f, 90.0f},     // to the right, five units
      {z, y, {-2, 0, 0}, 1.0f, 0.5f, -90.0f},   // to the left
      {z, y, {0, 0, -4}, 1.0f, 0.25f, 0.0f},    // behind: centred
      {z, y, {3, 0, 3}, 1.0f, 0.2357f, 45.0f},  // half right
      {z, y, {8, 0, 0}, 0.0f, 1.0f, 90.0f},     // factor 0: no attenuation
      {z, y, {4, 0, 0}, 0.5f, 0.5f, 90.0f},     // the factor scales the distance
      {x, y, {0, 0, 1}, 1.0f, 1.0f, -90.0f},    // facing +x, +z is on the left
      {z, {0, -1, 0}, {1, 0, 0}, 1.0f, 1.0f, -90.0f},  // upside down: left and right swap
      {z, y, {0, 0, 0}, 1.0f, 1.0f, 0.0f},      // at the listener
  };
  for (const Case& c : cases) {
    Listener listener;
    Source source;
    CriAtomEx3dListenerSetOrientation(listener.handle, &c.front, &c.top);
    CriAtomEx3dListenerSetDistanceFactor(listener.handle, c.factor);
    CriAtomEx3dSourceSetPosition(source.handle, &c.source);
    const Sound3dPlacement placement = SoundPlace3d(listener.handle, source.handle);
    EXPECT_NEAR(placement.gain, c.gain, 1e-3f) << c.source.x << "," << c.source.z;
    EXPECT_NEAR(placement.pan_degrees, c.pan, 1e-2f) << c.source.x << "," << c.source.z;
  }
  Listener listener;
  const Sound3dPlacement none = SoundPlace3d(listener.handle, nullptr);
  EXPECT_EQ(none.gain, 1.0f);
  EXPECT_EQ(none.pan_degrees, 0.0f);
}

TEST(Sound3dTest, TheMixPlacesAPositionalPlayer) {
  CriAtomExConfig config;
  ASSERT_TRUE(CriAtomExInitialize(&config));
  CriAtomExStandardVoicePoolConfig pool;
  ASSERT_NE(CriAtomExVoicePoolAllocateStandardVoicePool(&pool), nullptr);
  CriAtomExPlayer* player = CriAtomExPlayerCreate(nullptr);
  Listener listener;
  Source source;
  const CriAtomExVector right{2, 0, 0};
  CriAtomEx3dSourceSetPosition(source.handle, &right);
  CriAtomExPlayerSet3dListenerHn(player, listener.handle);
  CriAtomExPlayerSet3dSourceHn(player, source.handle);
  CriAtomExPlayerSetPan3dAngle(player, -90.0f);  // the player's own pan gives way to the position

  SoundTestVoice voice;
  voice.source = new PcmSoundSource(std::vector<float>(480, 0.5f), 1, 48000, 0, 480);
  ASSERT_NE(SoundStartTestVoices(player, &voice, 1, false), kCriAtomExInvalidPlaybackId);
  std::vector<float> out(2 * 1024);
  CriAtomExRender(out.data(), 1024);  // the gains ramp in over the first mix
  CriAtomExRender(out.data(), 1024);
  EXPECT_NEAR(out[2 * 500], 0.0f, 1e-4f);         // left
  EXPECT_NEAR(out[2 * 500 + 1], 0.25f, 1e-3f);    // right: half the level at two units
  CriAtomExFinalize();
}

}  // namespace
