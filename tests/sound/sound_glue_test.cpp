// The sound side of the middleware glue: the sound library started with the
// settings' voice pools, the cue-sheet handle pool, the settings file, and cue
// sheets whose wave banks are read through the archives or as loose files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "files/cri_file_system.h"
#include "files/file_system_glue.h"
#include "sound/sound_system_glue.h"
#include "writers/acb_writer.h"
#include "writers/acf_writer.h"
#include "writers/cpk_writer.h"
#include "writers/hca_encoder.h"
#include "sound/cri_atom_ex.h"
#include "sound/cri_atom_ex_acb.h"
#include "sound/cri_atom_ex_player.h"
#include "sound/sound_library.h"
#include "sound/sound_source.h"
#include "support/temp_folder.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace sound_glue_test {

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> SoundGlueSettings(const char* dsp_setting = "DspBusSetting_0") {
  AcfWriterDescription description;
  description.categories = {{1, "bgm", 0}, {2, "se", 1}, {7, "voice", 2}};
  description.dsp_setting.name = dsp_setting;
  description.dsp_setting.buses = {{"MasterOut", {1.0f, 0.0f, 0.0f, 0.0f}}};
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(AcfWrite(description, &out, &error)) << error;
  return out;
}


// A sheet of two cues: 1 a memory waveform (0.5 s, sine at 0.3), 2 a streamed
// one (1 s, sine at 0.2). The stream bank goes to `awb`.
std::vector<uint8_t> Sheet(std::vector<uint8_t>* awb) {
  AcbWriterSheet sheet;
  sheet.name = "BGM";
  const int64_t lengths[] = {24000, 48000};
  const float levels[] = {0.3f, 0.2f};
  for (uint32_t i = 0; i < 2; ++i) {
    std::vector<float> pcm(static_cast<size_t>(lengths[i]));
    for (size_t n = 0; n < pcm.size(); ++n) pcm[n] = levels[i] * std::sin(6.2831853f * 1000.0f * n / 48000.0f);
    AcbWriterWaveform wave;
    wave.id = i;
    EXPECT_TRUE(HcaEncode(pcm.data(), lengths[i], 1, 48000, HcaEncoderOptions{}, &wave.data));
    wave.stream = i == 1;
    wave.channels = 1;
    wave.sampling_rate = 48000;
    wave.sample_count = static_cast<uint32_t>(lengths[i]);
    wave.sample_count_given = true;
    sheet.waveforms.push_back(wave);
    AcbWriterCue cue;
    cue.id = i + 1;
    cue.name = i == 0 ? "memory" : "stream";
    cue.kind = AcbWriterCueKind::kWaveform;
    cue.wave_id = i;
    sheet.cues.push_back(cue);
  }
  std::vector<uint8_t> acb;
  std::string error;
  EXPECT_TRUE(AcbWrite(sheet, &acb, awb, &error)) << error;
  return acb;
}

// Plays cue `id` of `acb` to its end; the RMS of the left channel and the frames.
float PlayCue(CriAtomExAcb* acb, int32_t id, int64_t* frames) {
  CriAtomExPlayer* player = CriAtomExPlayerCreate(nullptr);
  CriAtomExPlayerSetCueId(player, acb, id);
  CriAtomExPlayerSetPan3dAngle(player, -90.0f);
  *frames = 0;
  if (CriAtomExPlayerStart(player) == kCriAtomExInvalidPlaybackId) {
    CriAtomExPlayerDestroy(player);
    return 0.0f;
  }
  std::vector<float> chunk(2 * 480);
  double sum = 0.0;
  while (*frames < 5 * 48000) {
    CriAtomExRender(chunk.data(), 480);
    for (int32_t i = 0; i < 480; ++i) sum += double(chunk[2 * i]) * chunk[2 * i];
    *frames += 480;
    if (CriAtomExPlayerGetStatus(player) != kCriAtomExPlayerStatusPlaying) break;
  }
  CriAtomExPlayerDestroy(player);
  return static_cast<float>(std::sqrt(sum / double(*frames)));
}

// The library up through the glue for one test, with a host root of its own.
class SoundGlueTest : public testing::Test {
 protected:
  void TearDown() override {
    if (IsSoundSystemInitialized()) ShutdownSoundSystem();
    if (IsFileSystemInitialized()) ShutdownFileSystem();
  }
  void Start(const PartitionDescriptor* partitions = nullptr, int32_t count = 0, int32_t extra_voices = 0) {
    FileSystemSettings settings;
    settings.host_root = folder_.text().c_str();
    settings.partitions = partitions;
    settings.partition_count = count;
    settings.cue_sheet_handle_count = 8;
    settings.extra_voices = extra_voices;
    settings.voice_pools = kGameVoicePools;
    settings.voice_pool_count = kGameVoicePoolCount;
    settings.dsp_bus_setting_name = "DspBusSetting_0";
    SetFileSystemSettings(settings);
    ASSERT_TRUE(InitFileSystem());
    if (count > 0) BindPartitions(-1);
    ASSERT_TRUE(InitSoundSystem());
  }

  q7test::TempFolder folder_{"q7_sound_glue"};
};

TEST_F(SoundGlueTest, StartsWithThePoolsAndTheHandlePool) {
  Start();
  EXPECT_TRUE(CriAtomExIsInitialized());
  EXPECT_EQ(CriAtomExGetLibraryMode(), 3);
  EXPECT_EQ(GetAcbHandleCount(), 8);
  for (int32_t i = -1; i <= 8; ++i) EXPECT_EQ(GetAcbHandle(i), nullptr) << i;
  for (int32_t i = 0; i < kGameVoicePoolCount; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(GetVoicePool(i), nullptr);
    int32_t used = -1, limit = -1;
    CriAtomExVoicePoolGetNumUsedVoices(GetVoicePool(i), &used, &limit);
    EXPECT_EQ(used, 0);
    EXPECT_EQ(limit, kGameVoicePools[i].voices);
  }
  EXPECT_EQ(GetVoicePool(kGameVoicePoolCount), nullptr);
  SetSoundOutputValue(5);
  EXPECT_EQ(CriAtomExGetOutputValue(), 5);
  ShutdownSoundSystem();
  EXPECT_FALSE(CriAtomExIsInitialized());
  EXPECT_EQ(GetAcbHandleCount(), 0);
}

// The library's voice total is the extra voices plus every pool's voices; the
// game's pools hold 45, and a plain mono voice fits each of them.
TEST_F(SoundGlueTest, VoiceTotalIsTheExtraVoicesAndThePools) {
  struct Case {
    int32_t extra;
    int32_t playable;
  };
  for (const Case c : {Case{0, 45}, Case{-5, 40}, Case{10, 45}}) {
    SCOPED_TRACE(c.extra);
    Start(nullptr, 0, c.extra);
    CriAtomExPlayer* player = CriAtomExPlayerCreate(nullptr);
    int32_t started = 0;
    for (int32_t i = 0; i < 50; ++i) {
      SoundTestVoice voice;
      voice.source = new PcmSoundSource(std::vector<float>(480, 0.1f), 1, 48000, 0, 480);
      if (SoundStartTestVoices(player, &voice, 1, false) != kCriAtomExInvalidPlaybackId) ++started;
    }
    EXPECT_EQ(started, c.playable);
    ShutdownSoundSystem();
    ShutdownFileSystem();
  }
}

// Headless runs play to SDL's dummy driver: a streamed cue plays out there to
// its end. (How many buffers go out late depends on the machine's load: that is
// measured by sound_output_bench, not here.)
TEST_F(SoundGlueTest, HeadlessOutputPlaysToTheDummyDriver) {
  EXPECT_FALSE(StartSoundOutput(true));  // no sound system yet
  std::vector<uint8_t> awb;
  std::vector<uint8_t> acb = Sheet(&awb);
  q7test::WriteFile(folder_.path() / "sound" / "BGM.awb", awb);
  Start();
  ASSERT_TRUE(StartSoundOutput(true));
  EXPECT_STREQ(CriAtomExGetOutputDriverName(), "dummy");
  EXPECT_FALSE(StartSoundOutput(true));  // one output
  CriAtomExAcb* sheet = LoadAcbData(0, acb.data(), static_cast<int32_t>(acb.size()), "sound/BGM.awb");
  ASSERT_NE(sheet, nullptr);
  CriAtomExPlayer* player = CriAtomExPlayerCreate(nullptr);
  CriAtomExPlayerSetCueId(player, sheet, 2);
  const CriAtomExPlaybackId id = CriAtomExPlayerStart(player);
  ASSERT_NE(id, kCriAtomExInvalidPlaybackId);
  // The streamed cue lasts a second; the device pulls it in real time while
  // the streamer reads the wave bank (preparing until the first bytes are in).
  // The deadline only ends a hang; a loaded machine is far quicker than it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((CriAtomExPlayerGetStatus(player) == kCriAtomExPlayerStatusPrep ||
          CriAtomExPlayerGetStatus(player) == kCriAtomExPlayerStatusPlaying) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(CriAtomExPlayerGetStatus(player), kCriAtomExPlayerStatusPlayEnd);
  EXPECT_GE(StopSoundOutput(), 0);
  EXPECT_FALSE(CriAtomExIsOutputRunning());
  ReleaseAcb(0);
}

TEST_F(SoundGlueTest, PoolsOfOtherTypesAreSkipped) {
  const VoicePoolDescriptor pools[] = {{0, 0, 2, 48000, 4}, {1, 0, 2, 48000, 4}, {0, 1, 2, 48000, 2}};
  FileSystemSettings settings;
  settings.host_root = folder_.text().c_str();
  settings.voice_pools = pools;
  settings.voice_pool_count = 3;
  SetFileSystemSettings(settings);
  ASSERT_TRUE(InitFileSystem());
  ASSERT_TRUE(InitSoundSystem());
  EXPECT_NE(GetVoicePool(0), nullptr);
  EXPECT_EQ(GetVoicePool(1), nullptr);
  EXPECT_NE(GetVoicePool(2), nullptr);
}

TEST_F(SoundGlueTest, SettingsFileFromMemoryRegistersOnceWithItsBusSetting) {
  Start();
  std::vector<uint8_t> acf = SoundGlueSettings();
  ASSERT_TRUE(RegisterAcfData(acf.data(), static_cast<int32_t>(acf.size())));
  EXPECT_TRUE(IsAcfRegistered());
  EXPECT_STREQ(CriAtomExAcfGetAttachedDspBusSetting(), "DspBusSetting_0");
  EXPECT_EQ(CriAtomExAcfGetNumCategories(), 3);
  CriAtomExCategoryInfo info;
  ASSERT_TRUE(CriAtomExAcfGetCategoryInfoByName("voice", &info));
  EXPECT_EQ(info.id, 7u);
  // A second file is not taken while one is registered.
  std::vector<uint8_t> other = SoundGlueSettings();
  EXPECT_FALSE(RegisterAcfData(other.data(), static_cast<int32_t>(other.size())));
  UnregisterAcf();
  EXPECT_FALSE(IsAcfRegistered());
  EXPECT_EQ(CriAtomExAcfGetNumCategories(), -1);
  EXPECT_TRUE(RegisterAcfData(other.data(), static_cast<int32_t>(other.size())));
  // The caller's bytes may go while the settings stay registered.
  std::fill(other.begin(), other.end(), uint8_t(0));
  other = std::vector<uint8_t>();
  ASSERT_TRUE(CriAtomExAcfGetCategoryInfoByName("voice", &info));
  EXPECT_EQ(info.id, 7u);
}

TEST_F(SoundGlueTest, SettingsFileFromLooseFilesRegistersOnlyTheFirstTime) {
  q7test::WriteFile(folder_.path() / "sound" / "BriselQ7.acf", SoundGlueSettings());
  Start();
  EXPECT_TRUE(RegisterAcfFile("sound/BriselQ7.acf"));
  EXPECT_FALSE(RegisterAcfFile("/sound/BriselQ7.acf"));
  EXPECT_TRUE(IsAcfRegistered());
  EXPECT_STREQ(CriAtomExAcfGetAttachedDspBusSetting(), "DspBusSetting_0");
  EXPECT_FALSE(RegisterAcfFile("sound/missing.acf"));
}

TEST_F(SoundGlueTest, SettingsFileFromTheArchivesIsRegisteredEveryTime) {
  std::vector<CpkWriterEntry> entries(1);
  entries[0].path = "sound/BriselQ7.acf";
  entries[0].data = SoundGlueSettings();
  std::vector<uint8_t> archive;
  std::string error;
  ASSERT_TRUE(CpkWrite(entries, CpkWriterOptions{}, &archive, &error)) << error;
  q7test::WriteFile(folder_.path() / "partition_resident_win.cpk", archive);
  PartitionDescriptor partition;
  partition.path = "partition_resident_win.cpk";
  partition.wait_at_start = 1;
  Start(&partition, 1);
  EXPECT_TRUE(RegisterAcfFile("sound/BriselQ7.acf"));
  EXPECT_TRUE(RegisterAcfFile("sound/BriselQ7.acf"));
  EXPECT_TRUE(IsAcfRegistered());
  EXPECT_EQ(CriAtomExAcfGetNumCategories(), 3);
}

TEST_F(SoundGlueTest, CueSheetsWithWaveBanksFromTheArchives) {
  std::vector<uint8_t> awb;
  std::vector<uint8_t> acb = Sheet(&awb);
  ASSERT_FALSE(awb.empty());
  std::vector<CpkWriterEntry> entries(2);
  entries[0].path = "sound/BGM.acb";
  entries[0].data = acb;
  entries[1].path = "sound/BGM.awb";
  entries[1].data = awb;
  std::vector<uint8_t> archive;
  std::string error;
  ASSERT_TRUE(CpkWrite(entries, CpkWriterOptions{}, &archive, &error)) << error;
  q7test::WriteFile(folder_.path() / "partition_data_win.cpk", archive);
  PartitionDescriptor partition;
  partition.path = "partition_data_win.cpk";
  partition.wait_at_start = 1;
  Start(&partition, 1);

  // From memory, its wave bank streamed out of the archive.
  CriAtomExAcb* from_memory = LoadAcbData(2, acb.data(), static_cast<int32_t>(acb.size()), "sound/BGM.awb");
  ASSERT_NE(from_memory, nullptr);
  EXPECT_EQ(GetAcbHandle(2), from_memory);
  int64_t frames = 0;
  EXPECT_NEAR(PlayCue(from_memory, 2, &frames), 0.2f / std::sqrt(2.0f), 0.02f);
  EXPECT_NEAR(static_cast<double>(frames), 48000.0, 480.0);
  EXPECT_NEAR(PlayCue(from_memory, 1, &frames), 0.3f / std::sqrt(2.0f), 0.02f);

  // From files inside the archive; the slot is taken over.
  CriAtomExAcb* from_file = LoadAcbFile(2, "/sound/BGM.acb", "/sound/BGM.awb");
  ASSERT_NE(from_file, nullptr);
  EXPECT_EQ(GetAcbHandle(2), from_file);
  EXPECT_EQ(CriAtomExAcbGetNumLoaded(), 1);
  EXPECT_NEAR(PlayCue(from_file, 2, &frames), 0.2f / std::sqrt(2.0f), 0.02f);
  ReleaseAcb(2);
  EXPECT_EQ(GetAcbHandle(2), nullptr);
  EXPECT_EQ(CriAtomExAcbGetNumLoaded(), 0);
  ReleaseAcb(-1);
  ReleaseAcb(8);
}

TEST_F(SoundGlueTest, CueSheetsWithWaveBanksAsLooseFiles) {
  std::vector<uint8_t> awb;
  std::vector<uint8_t> acb = Sheet(&awb);
  q7test::WriteFile(folder_.path() / "sound" / "VOICE.acb", acb);
  q7test::WriteFile(folder_.path() / "sound" / "VOICE.awb", awb);
  Start();
  CriAtomExAcb* sheet = LoadAcbFile(0, "sound/VOICE.acb", "sound/VOICE.awb");
  ASSERT_NE(sheet, nullptr);
  int64_t frames = 0;
  EXPECT_NEAR(PlayCue(sheet, 2, &frames), 0.2f / std::sqrt(2.0f), 0.02f);
  // A missing wave bank: the sheet loads, its streamed cue stays silent. The
  // bytes it was loaded from go at once (the glue keeps its own copy until the
  // shutdown releases the sheet, whose release writes into the image).
  CriAtomExAcb* without = nullptr;
  {
    std::vector<uint8_t> bytes = acb;
    without = LoadAcbData(1, bytes.data(), static_cast<int32_t>(bytes.size()), "sound/NONE.awb");
    std::fill(bytes.begin(), bytes.end(), uint8_t(0xA5));
  }
  ASSERT_NE(without, nullptr);
  EXPECT_FLOAT_EQ(PlayCue(without, 2, &frames), 0.0f);
  EXPECT_NEAR(PlayCue(without, 1, &frames), 0.3f / std::sqrt(2.0f), 0.02f);
  EXPECT_EQ(LoadAcbFile(3, "sound/MISSING.acb", nullptr), nullptr);
  EXPECT_EQ(LoadAcbFile(8, "sound/VOICE.acb", nullptr), nullptr);  // no such slot
}

}  // namespace

}  // namespace sound_glue_test
