// The game sound manager: its state and volumes when built, the start-up bank
// load from the resident data (complete, with files missing or refused, and
// without resident data at all), the voice sheet that follows the voice
// language, and the sound-effect banks of the bank table.
#include "media/game_sound_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "files/file_system_glue.h"
#include "files/package_manager.h"
#include "sound/cri_atom_ex_acb.h"
#include "sound/sound_system_glue.h"
#include "tables/resident_services.h"
#include "writers/acb_writer.h"
#include "writers/acf_writer.h"
#include "writers/dat_writer.h"
#include "writers/hca_encoder.h"
#include "support/fake_resident_services.h"
#include "support/log_capture.h"
#include "support/resident_fixture.h"

namespace {

using q7test::Bytes;
using q7test::KtcFile;

Bytes Settings() {
  AcfWriterDescription description;
  description.categories = {{1, "bgm", 0}, {2, "se", 1}, {7, "voice", 2}};
  description.dsp_setting.name = "DspBusSetting_0";
  description.dsp_setting.buses = {{"MasterOut", {1.0f, 0.0f, 0.0f, 0.0f}}};
  Bytes out;
  std::string error;
  EXPECT_TRUE(AcfWrite(description, &out, &error)) << error;
  return out;
}

// A sheet of one short memory cue named `cue`.
Bytes Sheet(const std::string& cue) {
  AcbWriterSheet sheet;
  sheet.name = cue;
  std::vector<float> pcm(480);
  for (size_t n = 0; n < pcm.size(); ++n) pcm[n] = 0.2f * std::sin(6.2831853f * 440.0f * n / 48000.0f);
  AcbWriterWaveform wave;
  EXPECT_TRUE(HcaEncode(pcm.data(), static_cast<int64_t>(pcm.size()), 1, 48000, HcaEncoderOptions{}, &wave.data));
  wave.channels = 1;
  wave.sampling_rate = 48000;
  wave.sample_count = static_cast<uint32_t>(pcm.size());
  wave.sample_count_given = true;
  sheet.waveforms.push_back(wave);
  AcbWriterCue entry;
  entry.id = 1;
  entry.name = cue;
  entry.kind = AcbWriterCueKind::kWaveform;
  sheet.cues.push_back(entry);
  Bytes acb, awb;
  std::string error;
  EXPECT_TRUE(AcbWrite(sheet, &acb, &awb, &error)) << error;
  return acb;
}

// Two banks: "ADV" (number 1) in "se/adv.ktc", "CH1" (number 0) in "se/ch1.ktc".
Bytes BankTable(std::vector<std::vector<std::string>> rows = {{"ADV", "1", "se_adv.acb", "se/adv.ktc"},
                                                              {"CH1", "0", "se_ch1.acb", "se/ch1.ktc"}}) {
  DatTableForm form;
  form.columns = {{"バンク名", "LABEL", 1},
                  {"読み込み先バンク番号", "s16", 1},
                  {"ファイル名", "ASCII", 1},
                  {"含まれるＫＴＣ名", "ASCII", 1}};
  form.rows = std::move(rows);
  Bytes out;
  std::string error;
  EXPECT_TRUE(DatWrite(form, &out, &error)) << error;
  return out;
}

std::vector<KtcNode> ResidentSoundFiles() {
  return {KtcFile("BriselQ7.acf", Settings()), KtcFile("BGM.acb", Sheet("bgm_cue")),
          KtcFile("JINGLE.acb", Sheet("jingle_cue")), KtcFile("MOVIE.acb", Sheet("movie_cue")),
          KtcFile("SE0_0.acb", Sheet("Q7_SE_000")), KtcFile("SeBank.dat", BankTable())};
}

// The file list without the named files.
std::vector<KtcNode> Without(std::vector<KtcNode> files, const std::vector<std::string>& names) {
  std::erase_if(files, [&](const KtcNode& node) { return std::find(names.begin(), names.end(), node.name) != names.end(); });
  return files;
}

// The cue's id in the glue's slot, -1 when the slot or the cue is missing.
int32_t CueIn(int32_t sheet, const char* cue) {
  const CriAtomExAcb* acb = GetAcbHandle(sheet);
  return acb != nullptr ? CriAtomExAcbGetCueIdByName(acb, cue) : -1;
}

FakeResidentLanguageService g_languages;

class GameSoundManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    g_languages.voice_language = kResidentVoiceJapanese;
    ResidentServices services;
    services.language = &g_languages;
    SetResidentServices(services);
  }
  void TearDown() override {
    GameSoundManager::Destroy();
    if (IsSoundSystemInitialized()) ShutdownSoundSystem();
    if (IsFileSystemInitialized()) ShutdownFileSystem();
    ResetResidentServices();
  }
  // The sound library over the fixture's folder, with the game's eight cue-sheet slots.
  void StartSound() {
    FileSystemSettings settings;
    settings.host_root = resident_.folder().text().c_str();
    settings.cue_sheet_handle_count = 8;
    settings.voice_pools = kGameVoicePools;
    settings.voice_pool_count = kGameVoicePoolCount;
    settings.dsp_bus_setting_name = "DspBusSetting_0";
    SetFileSystemSettings(settings);
    ASSERT_TRUE(InitFileSystem());
    ASSERT_TRUE(InitSoundSystem());
  }
  void WriteVoicePackages() {
    resident_.WritePackage(GameSoundManager::GetVoicePackageName(0), {KtcFile("VOICE.acb", Sheet("voice_jp"))});
    resident_.WritePackage(GameSoundManager::GetVoicePackageName(1), {KtcFile("VOICE_ENG.acb", Sheet("voice_en"))});
  }
  // Steps the manager once per frame until `state`; false when it never comes.
  bool StepUntil(int32_t state) {
    GameSoundManager* sound = GameSoundManager::GetInstance();
    return resident_.Frames([&] { return sound->GetState() == state; }, [&] { sound->Update(); });
  }

  q7test::ResidentData resident_{"q7_game_sound"};
};

TEST_F(GameSoundManagerTest, StartsWithoutBanksAndWithTheStartVolumes) {
  EXPECT_FALSE(GameSoundManager::Exists());
  GameSoundManager* sound = GameSoundManager::GetInstance();
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(GameSoundManager::Create(), sound);
  EXPECT_EQ(sound->GetState(), GameSoundManager::kStateNoBanks);
  EXPECT_FALSE(sound->IsReady());
  EXPECT_EQ(sound->GetLoadedVoiceLanguage(), -1);
  EXPECT_EQ(sound->GetBankTable().GetRowCount(), 0u);
  EXPECT_EQ(sound->GetBgmMasterVolume(), 0.0f);
  EXPECT_EQ(sound->GetJingleMasterVolume(), 1.0f);
  EXPECT_EQ(sound->GetMovieMasterVolume(), 1.0f);
  EXPECT_EQ(sound->GetVoiceMasterVolume(), 1.0f);
  EXPECT_EQ(sound->GetSeMasterVolume(), 1.0f);
  EXPECT_EQ(sound->GetBgmSlotFactor(0), 1.0f);
  EXPECT_EQ(sound->GetBgmSlotFactor(1), 1.0f);

  // Before the bank load the frame step asks for nothing.
  const int32_t records = PackageManager::GetInstance()->GetRecordCount();
  for (int32_t i = 0; i < 3; ++i) sound->Update();
  EXPECT_EQ(sound->GetState(), GameSoundManager::kStateNoBanks);
  EXPECT_EQ(PackageManager::GetInstance()->GetRecordCount(), records);

  // Start-up's master volumes: the music channels take a quarter of theirs.
  sound->SetBgmMasterVolume(0.8f);
  sound->SetJingleMasterVolume(0.6f);
  sound->SetVoiceMasterVolume(0.3f);
  sound->SetSeMasterVolume(0.6f);
  EXPECT_FLOAT_EQ(sound->GetBgmSlotFactor(0), 0.2f);
  EXPECT_FLOAT_EQ(sound->GetBgmSlotFactor(1), 0.2f);
  EXPECT_EQ(sound->GetBgmSlotFactor(2), 0.0f);
  EXPECT_FLOAT_EQ(sound->GetBgmMasterVolume(), 0.8f);
  EXPECT_FLOAT_EQ(sound->GetJingleMasterVolume(), 0.6f);
  EXPECT_FLOAT_EQ(sound->GetVoiceMasterVolume(), 0.3f);
  EXPECT_FLOAT_EQ(sound->GetSeMasterVolume(), 0.6f);
}

TEST_F(GameSoundManagerTest, NamesItsPlayers) {
  const GameSoundManager* sound = GameSoundManager::GetInstance();
  EXPECT_STREQ(GameSoundManager::GetBgmPlayerName(1), "BgmPlayer1");
  EXPECT_STREQ(GameSoundManager::GetVoicePlayerName(7), "VoicePlayer7");
  EXPECT_STREQ(sound->GetSePlayerName(0), "SePlayer00");
  EXPECT_STREQ(sound->GetSePlayerName(31), "SePlayer31");
  for (int32_t i : {-1, 32}) EXPECT_EQ(sound->GetSePlayerName(i), nullptr) << i;
  EXPECT_EQ(GameSoundManager::GetVoicePlayerName(8), nullptr);
  EXPECT_FALSE(GameSoundManager::IsSePlayerPositional(23));
  EXPECT_TRUE(GameSoundManager::IsSePlayerPositional(24));
}

// The whole start-up: the resident sheets and settings, the bank table, then
// the voice sheet of the save's language over the next frames, and again
// after the language changes.
TEST_F(GameSoundManagerTest, LoadsTheResidentBanksThenTheVoiceSheet) {
  WriteVoicePackages();
  ASSERT_TRUE(resident_.Load(ResidentSoundFiles()));
  StartSound();
  GameSoundManager* sound = GameSoundManager::GetInstance();

  EXPECT_TRUE(sound->LoadSoundBanks());
  EXPECT_EQ(sound->GetMissingFileCount(), 0);
  EXPECT_EQ(sound->GetState(), GameSoundManager::kStateVoiceWanted);
  EXPECT_TRUE(IsAcfRegistered());
  EXPECT_EQ(CueIn(GameSoundManager::kSheetBgm, "bgm_cue"), 1);
  EXPECT_EQ(CueIn(GameSoundManager::kSheetJingle, "jingle_cue"), 1);
  EXPECT_EQ(CueIn(GameSoundManager::kSheetMovie, "movie_cue"), 1);
  EXPECT_EQ(CueIn(GameSoundManager::kSheetSe0, "Q7_SE_000"), 1);
  for (int32_t sheet : {2, 4, 5, 6}) EXPECT_FALSE(GameSoundManager::IsSheetLoaded(sheet)) << sheet;

  const SoundBankTable& banks = sound->GetBankTable();
  EXPECT_EQ(banks.GetRowCount(), 2u);
  EXPECT_FALSE(banks.HasMissingColumns());
  EXPECT_EQ(banks.GetBankNumber("ADV"), 1);
  EXPECT_EQ(banks.GetSheetSlot("ADV"), 4);
  EXPECT_EQ(banks.GetSheetSlot("CH1"), 3);
  EXPECT_STREQ(banks.GetFileName("ADV"), "se_adv.acb");
  EXPECT_STREQ(banks.GetPackageName("CH1"), "se/ch1.ktc");
  EXPECT_EQ(banks.GetBankNumber("none"), -1);
  EXPECT_EQ(banks.GetFileName("none"), nullptr);

  ASSERT_TRUE(StepUntil(GameSoundManager::kStateReady));
  EXPECT_TRUE(sound->IsReady());
  EXPECT_EQ(sound->GetLoadedVoiceLanguage(), 0);
  EXPECT_EQ(CueIn(GameSoundManager::kSheetVoice, "voice_jp"), 1);

  // English voices: the Japanese sheet and package go, the English ones come.
  g_languages.voice_language = kResidentVoiceEnglish;
  sound->Update();
  EXPECT_EQ(sound->GetState(), GameSoundManager::kStateVoiceWanted);
  ASSERT_TRUE(StepUntil(GameSoundManager::kStateReady));
  EXPECT_EQ(sound->GetLoadedVoiceLanguage(), 1);
  EXPECT_EQ(CueIn(GameSoundManager::kSheetVoice, "voice_en"), 1);
  EXPECT_EQ(CueIn(GameSoundManager::kSheetVoice, "voice_jp"), -1);
  EXPECT_FALSE(PackageManager::GetInstance()->IsRequested(GameSoundManager::GetVoicePackageName(0)));
}

TEST_F(GameSoundManagerTest, LoadsAndUnloadsTheBanksOfTheTable) {
  resident_.WritePackage("se/adv.ktc", {KtcFile("se_adv.acb", Sheet("Q7_SE_100"))});
  resident_.WritePackage("se/ch1.ktc", {KtcFile("other.acb", Sheet("Q7_SE_001"))});
  ASSERT_TRUE(resident_.Load(ResidentSoundFiles()));
  StartSound();
  GameSoundManager* sound = GameSoundManager::GetInstance();
  ASSERT_TRUE(sound->LoadSoundBanks());

  // A bank's package must be loaded first, as the mode switch does.
  EXPECT_FALSE(sound->LoadSeBank("ADV"));
  PackageManager* packages = PackageManager::GetInstance();
  for (const char* package : {"se/adv.ktc", "se/ch1.ktc"}) packages->Request(package, 0);
  ASSERT_TRUE(resident_.Frames([&] { return packages->IsLoaded("se/adv.ktc") && packages->IsLoaded("se/ch1.ktc"); }));

  EXPECT_TRUE(sound->LoadSeBank("ADV"));
  EXPECT_EQ(CueIn(4, "Q7_SE_100"), 1);
  EXPECT_TRUE(sound->LoadSeBank("ADV"));  // again: the slot is reloaded
  EXPECT_EQ(CueIn(4, "Q7_SE_100"), 1);
  // "CH1"'s package lacks its file: the resident "SE0_0.acb" stays in slot 3.
  EXPECT_FALSE(sound->LoadSeBank("CH1"));
  EXPECT_EQ(CueIn(GameSoundManager::kSheetSe0, "Q7_SE_000"), 1);
  EXPECT_FALSE(sound->LoadSeBank("none"));
  EXPECT_FALSE(sound->LoadSeBank(nullptr));

  sound->UnloadSeBank("ADV");
  EXPECT_FALSE(GameSoundManager::IsSheetLoaded(4));
  sound->UnloadSeBank("none");

  // The same through the resident manager's hooks, as its mode switch calls them.
  ResidentServices services;
  GameSoundManager::FillResidentServices(&services);
  SetResidentServices(services);
  ResidentLoadSoundBank("ADV");
  EXPECT_EQ(CueIn(4, "Q7_SE_100"), 1);
  EXPECT_FALSE(ResidentIsSoundBankBusy("ADV"));
  ResidentStopSoundBank("ADV");
  ResidentUnloadSoundBank("ADV");
  EXPECT_FALSE(GameSoundManager::IsSheetLoaded(4));
}

// Files missing from the resident data or refused by the library leave their
// slots empty and are counted; the manager goes on to the voice sheet.
TEST_F(GameSoundManagerTest, MissingOrRefusedFilesLeaveTheirSlotsEmpty) {
  std::vector<KtcNode> files = Without(ResidentSoundFiles(), {"BGM.acb", "SeBank.dat", "BriselQ7.acf", "JINGLE.acb"});
  files.push_back(KtcFile("JINGLE.acb", Bytes(40, 0xAB)));  // no cue sheet
  ASSERT_TRUE(resident_.Load(files));
  StartSound();
  GameSoundManager* sound = GameSoundManager::GetInstance();

  EXPECT_FALSE(sound->LoadSoundBanks());
  EXPECT_EQ(sound->GetMissingFileCount(), 4);  // settings, music, bank table, the refused jingle sheet
  EXPECT_EQ(sound->GetState(), GameSoundManager::kStateVoiceWanted);
  EXPECT_FALSE(IsAcfRegistered());
  EXPECT_FALSE(GameSoundManager::IsSheetLoaded(GameSoundManager::kSheetBgm));
  EXPECT_FALSE(GameSoundManager::IsSheetLoaded(GameSoundManager::kSheetJingle));
  EXPECT_EQ(CueIn(GameSoundManager::kSheetMovie, "movie_cue"), 1);
  EXPECT_EQ(CueIn(GameSoundManager::kSheetSe0, "Q7_SE_000"), 1);
  EXPECT_EQ(sound->GetBankTable().GetRowCount(), 0u);
  EXPECT_EQ(sound->GetBankTable().GetSheetSlot("ADV"), -1);

  // No voice package either: once it fails the manager is ready without voices.
  ASSERT_TRUE(StepUntil(GameSoundManager::kStateReady));
  EXPECT_FALSE(GameSoundManager::IsSheetLoaded(GameSoundManager::kSheetVoice));
  EXPECT_EQ(sound->PlayVoice("voice_jp", 1.0f), 0);
  for (int32_t i = 0; i < 5; ++i) resident_.Frame([&] { sound->Update(); });
  EXPECT_EQ(sound->GetState(), GameSoundManager::kStateReady);
}

TEST_F(GameSoundManagerTest, WithoutResidentDataOrSoundLibraryEveryFileIsMissing) {
  GameSoundManager* sound = GameSoundManager::GetInstance();
  EXPECT_FALSE(sound->LoadSoundBanks());  // no resident manager, no sound library
  EXPECT_EQ(sound->GetMissingFileCount(), 6);
  EXPECT_EQ(sound->GetState(), GameSoundManager::kStateVoiceWanted);

  // Resident data but no sound library: every sheet is refused, nothing breaks.
  ASSERT_TRUE(resident_.Load(ResidentSoundFiles()));
  EXPECT_FALSE(sound->LoadSoundBanks());
  EXPECT_EQ(sound->GetMissingFileCount(), 5);  // the settings and the four sheets
  EXPECT_EQ(sound->GetBankTable().GetRowCount(), 2u);
}

}  // namespace

namespace {

// A voice package without its sheet: ready without voices, as with no package.
TEST_F(GameSoundManagerTest, AVoicePackageWithoutItsSheetLeavesTheManagerReadyWithoutVoices) {
  resident_.WritePackage(GameSoundManager::GetVoicePackageName(0), {KtcFile("OTHER.acb", Sheet("voice_jp"))});
  ASSERT_TRUE(resident_.Load(ResidentSoundFiles()));
  StartSound();
  GameSoundManager* sound = GameSoundManager::GetInstance();
  sound->LoadSoundBanks();
  ASSERT_TRUE(StepUntil(GameSoundManager::kStateReady));
  EXPECT_FALSE(GameSoundManager::IsSheetLoaded(GameSoundManager::kSheetVoice));
  EXPECT_EQ(sound->PlayVoice("voice_jp", 1.0f), 0);
  EXPECT_TRUE(sound->IsVoiceReady("voice_jp"));
}

}  // namespace

namespace {

// A bank of number 0 takes the place of "SE0_0.acb"; a bank's stop and busy
// check go by its slot. A bank without a row, a bank number outside 0-3, a
// package not loaded and a file missing from it load nothing, each with its line.
TEST_F(GameSoundManagerTest, BankZeroReplacesTheResidentSheetAndStopsGoBySlot) {
  resident_.WritePackage("se/adv.ktc", {KtcFile("se_adv.acb", Sheet("Q7_SE_100"))});
  resident_.WritePackage("se/ch1.ktc", {KtcFile("se_ch1.acb", Sheet("Q7_SE_001"))});
  std::vector<KtcNode> files = Without(ResidentSoundFiles(), {"SeBank.dat"});
  files.push_back(KtcFile("SeBank.dat", BankTable({{"ADV", "1", "se_adv.acb", "se/adv.ktc"},
                                                   {"CH1", "0", "se_ch1.acb", "se/ch1.ktc"},
                                                   {"FAR", "5", "se_ch1.acb", "se/ch1.ktc"},
                                                   {"GONE", "2", "se_adv.acb", "se/gone.ktc"},
                                                   {"LOST", "2", "lost.acb", "se/adv.ktc"}})));
  ASSERT_TRUE(resident_.Load(files));
  StartSound();
  GameSoundManager* sound = GameSoundManager::GetInstance();
  ASSERT_TRUE(sound->LoadSoundBanks());
  PackageManager* packages = PackageManager::GetInstance();
  for (const char* package : {"se/adv.ktc", "se/ch1.ktc"}) packages->Request(package, 0);
  ASSERT_TRUE(resident_.Frames([&] { return packages->IsLoaded("se/adv.ktc") && packages->IsLoaded("se/ch1.ktc"); }));

  ASSERT_TRUE(sound->LoadSeBank("CH1"));
  EXPECT_EQ(CueIn(GameSoundManager::kSheetSe0, "Q7_SE_001"), 1);
  EXPECT_EQ(CueIn(GameSoundManager::kSheetSe0, "Q7_SE_000"), -1);
  ASSERT_TRUE(sound->LoadSeBank("ADV"));
  const int32_t bank0 = sound->PlaySe("Q7_SE_001", 1.0f);
  const int32_t bank1 = sound->PlaySe("Q7_SE_100", 1.0f);
  ASSERT_TRUE(sound->IsHandlePlaying(bank0));
  ASSERT_TRUE(sound->IsHandlePlaying(bank1));
  EXPECT_TRUE(sound->IsSeBankPlaying("ADV"));
  sound->StopSeBank("ADV");
  EXPECT_FALSE(sound->IsHandlePlaying(bank1));
  EXPECT_TRUE(sound->IsHandlePlaying(bank0));
  EXPECT_TRUE(sound->IsSeBankPlaying("CH1"));
  sound->StopSeBank("FAR");  // a number outside 0-3 names no slot
  EXPECT_TRUE(sound->IsHandlePlaying(bank0));

  struct Refusal {
    const char* bank;
    const char* line;
  };
  const Refusal refusals[] = {
      {"NONE", "no sound bank \"NONE\" in SeBank.dat"},
      {"FAR", "sound bank \"FAR\" has bank number 5, not 0-3"},
      {"GONE", "sound bank \"GONE\": package \"se/gone.ktc\" is not loaded"},
      {"LOST", "sound bank \"LOST\": \"lost.acb\" is not in \"se/adv.ktc\""},
  };
  for (const Refusal& refusal : refusals) {
    bool loaded = true;
    const std::string log = q7test::CaptureLog(KtLogLevel::kError, [&] { loaded = sound->LoadSeBank(refusal.bank); });
    EXPECT_FALSE(loaded) << refusal.bank;
    EXPECT_NE(log.find(refusal.line), std::string::npos) << log;
  }
  // The slots keep what they held.
  EXPECT_EQ(CueIn(GameSoundManager::kSheetSe0, "Q7_SE_001"), 1);
  EXPECT_EQ(CueIn(GameSoundManager::kSheetSe0 + 1, "Q7_SE_100"), 1);
  EXPECT_FALSE(GameSoundManager::IsSheetLoaded(GameSoundManager::kSheetSe0 + 2));
}

}  // namespace
