// The sample game's data build (build/<preset>/data/WIN) through the game's
// own path: its partition table file, the archives bound and checked against
// it, and the resident data loaded by GameResidentManager from the archives:
// every table parsed with every column its class reads, the 50 text tables,
// the adventure mode's package; a new game finds every row it looks up; the
// game sound manager loads its banks and the voice sheet of either language.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>

#include "files/file_server.h"
#include "files/file_system_glue.h"
#include "files/package_index.h"
#include "files/package_manager.h"
#include "kernel/log.h"
#include "media/game_sound_manager.h"
#include "save/save_data.h"
#include "save/save_slot_header.h"
#include "shell/partition_table_file.h"
#include "sound/cri_atom_ex_acb.h"
#include "sound/sound_system_glue.h"
#include "support/fake_resident_services.h"
#include "support/file_server_fixture.h"
#include "support/job_server_fixture.h"
#include "support/log_capture.h"
#include "support/sample_game_fixture.h"
#include "tables/game_resident_manager.h"
#include "tables/resident_services.h"
#include "tables/stx_table.h"

namespace {

FakeResidentLanguageService g_languages;

template <size_t N>
int32_t BitCount(const uint32_t (&words)[N]) {
  int32_t bits = 0;
  for (uint32_t word : words) bits += std::popcount(word);
  return bits;
}

// The sample archives bound as the game binds them (English), with the
// resident data loaded from them.
class SampleDataBoot : public testing::Test {
 protected:
  void SetUp() override {
    g_languages.voice_language = kResidentVoiceJapanese;
    ResidentServices services;
    services.language = &g_languages;
    ASSERT_TRUE(sample_.Boot(Q7_SAMPLE_DATA_DIR, services));
    ASSERT_TRUE(sample_.table().from_file);
    manager_ = sample_.resident();
    packages_ = sample_.packages();
    partitions_ = sample_.partitions();
    count_ = sample_.partition_count();
  }

  // Game frames (the managers' steps and the file server's) until `done`.
  bool Frames(const std::function<bool()>& done, const std::function<void()>& also = nullptr) {
    return sample_.Frames(done, also);
  }

  q7test::SampleGame sample_;
  const PartitionDescriptor* partitions_ = nullptr;
  int32_t count_ = 0;
  GameResidentManager* manager_ = nullptr;
  PackageManager* packages_ = nullptr;
};

TEST_F(SampleDataBoot, TheResidentDataLoadsFromTheSampleArchives) {
  for (int32_t i = 0; i < count_; ++i) {
    SCOPED_TRACE(partitions_[i].path);
    EXPECT_FALSE(IsPartitionBad(i));
    EXPECT_EQ(GetPartitionSize(i), partitions_[i].expected_size);
    EXPECT_EQ(GetPartitionFileCount(i), partitions_[i].expected_count);
  }
  EXPECT_EQ(manager_->GetParsedTableCount(), 46);
  EXPECT_EQ(manager_->GetIncompleteTableCount(), 0);
  EXPECT_TRUE(ChapterTable::FindRow("Prologue").IsValid());
  EXPECT_EQ(ChapterTable::GetSaveNo(ChapterTable::FindRow("Chapter1")), 1);
  EXPECT_TRUE(SkillTable::FindRow("PONDER").IsValid());
  for (const char* file :
       {"BriselQ7.acf", "BGM.acb", "JINGLE.acb", "MOVIE.acb", "SE0_0.acb", "SeBank.dat", "dummy_black.srd",
        "dummy_normal.srd", "dummy_distortion.srd", "font_line.srd", "font_bar.srd", "particle.srd"}) {
    EXPECT_GT(manager_->GetSize(file), 0) << file;
  }

  ASSERT_NE(StxTableSet::Create(), nullptr);
  int32_t texts = 0;
  for (int32_t n = 0; n < kStxTableCount; ++n) {
    const StxTable* text = StxTableSet::GetInstance()->GetTable(n);
    if (text != nullptr && text->IsLoaded() && text->GetText(0) != nullptr) ++texts;
  }
  EXPECT_EQ(texts, 50);

  manager_->RequestModeResident(GameResidentManager::kModeAdventure);
  ASSERT_TRUE(Frames([&] { return manager_->IsModeResidentReady(); }));
  manager_->UpdateModeResident();
  EXPECT_FALSE(manager_->IsModeResidentFailed());
  ASSERT_NE(manager_->GetModeIndex(), nullptr);
  EXPECT_GT(manager_->GetModeIndex()->GetSize("SE_ADV.acb"), 0);
}

// Every row a new game looks up is in the tables (a missing one is named in
// a warning), each on a save number of its own.
TEST_F(SampleDataBoot, ANewGameFindsEveryRowItLooksUp) {
  ASSERT_NE(CreateSaveData(), nullptr);
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [] { SaveData::InitNewGame(); });
  EXPECT_EQ(log.find("new game:"), std::string::npos) << log;

  const SaveImage& image = SaveData::GetInstance()->live;
  EXPECT_EQ(std::popcount(image.mode_open_bits), 6);
  EXPECT_EQ(BitCount(image.sound_gallery_unlocked), 3);
  EXPECT_EQ(std::popcount(image.casino_open_bits), 4);
  EXPECT_EQ(BitCount(image.costume_owned), 1);
  EXPECT_EQ(BitCount(image.handbook_open_bits), 4 * 32 - 2);
}

// A new game's slot header takes its texts from the sample's tables: the
// save/load texts, and the chapter and save point by their save numbers.
TEST_F(SampleDataBoot, ASlotHeaderNamesTheChapterAndSavePoint) {
  ASSERT_NE(StxTableSet::Create(), nullptr);
  ASSERT_NE(CreateSaveData(), nullptr);
  SaveData::InitNewGame();
  const SaveImage& image = SaveData::GetInstance()->live;
  const SaveSlotHeaderTexts texts = GetSlotHeaderTexts(image);
  for (const char16_t* text : {texts.title, texts.chapter, texts.save_point, texts.medal_label, texts.medal_unit,
                               texts.time_label, texts.footer}) {
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text[0], u'\0');
  }
  SaveSlotHeader header;
  BuildSlotHeader(image, texts, &header);
  EXPECT_NE(header.title[0], '\0');
  EXPECT_NE(header.footer[0], '\0');
  const std::string location = header.location;
  EXPECT_NE(location.find("\u3000"), std::string::npos) << location;
  EXPECT_GT(location.find("\u3000"), 0u) << location;                     // the chapter's name first
  EXPECT_LT(location.find("\u3000") + 3, location.size()) << location;  // then the save point's
  EXPECT_NE(std::string(header.summary).find(" 0:00:00"), std::string::npos) << header.summary;
}

// The music the sound gallery names is in the music sheet, and the voice
// sheet of each voice language loads from its package, with the costume's
// voice cues, and its wave bank is in the archives.
TEST_F(SampleDataBoot, TheSoundManagerLoadsItsBanksAndBothVoiceSheets) {
  ASSERT_TRUE(InitSoundSystem());
  GameSoundManager* sound = GameSoundManager::GetInstance();
  EXPECT_TRUE(sound->LoadSoundBanks());
  EXPECT_EQ(sound->GetMissingFileCount(), 0);
  const CriAtomExAcb* bgm = GetAcbHandle(GameSoundManager::kSheetBgm);
  ASSERT_NE(bgm, nullptr);
  int32_t tracks = 0;
  for (DataTableRow row = SoundGalleryTable::FirstRow(); row.IsValid(); row.Next(), ++tracks) {
    EXPECT_GE(CriAtomExAcbGetCueIdByName(bgm, SoundGalleryTable::GetLabel(row)), 0) << SoundGalleryTable::GetLabel(row);
  }
  EXPECT_GT(tracks, 0);

  const DataTableRow costume = KisekaeTable::FirstRow();
  ASSERT_TRUE(costume.IsValid());
  for (int32_t language : {kResidentVoiceJapanese, kResidentVoiceEnglish}) {
    SCOPED_TRACE(language);
    g_languages.voice_language = language;
    ASSERT_TRUE(Frames([&] { return sound->IsReady() && sound->GetLoadedVoiceLanguage() == language; },
                       [&] { sound->Update(); }));
    EXPECT_TRUE(packages_->IsLoaded(GameSoundManager::GetVoicePackageName(language)));
    const CriAtomExAcb* voice = GetAcbHandle(GameSoundManager::kSheetVoice);
    ASSERT_NE(voice, nullptr);
    EXPECT_GE(CriAtomExAcbGetCueIdByName(voice, "V_VESKA_000"), 0);
    EXPECT_GE(CriAtomExAcbGetCueIdByName(voice, KisekaeTable::GetSelectVoice(costume)), 0);
    EXPECT_GE(CriAtomExAcbGetCueIdByName(voice, KisekaeTable::GetVolumeVoice(costume)), 0);
    EXPECT_GT(GetMiddlewareFileSize(GameSoundManager::GetVoiceWaveBankName(language)), 0);
  }
}

}  // namespace
