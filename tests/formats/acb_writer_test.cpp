#include "writers/acb_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "format_test_support.h"
#include "formats/acb_cue_sheet.h"
#include "formats/acf_file.h"
#include "formats/awb_bank.h"
#include "formats/utf_table.h"
#include "support/acb_writer_fixture.h"
#include "writers/acf_writer.h"
#include "writers/awb_writer.h"
#include "writers/cpk_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace acb_writer_fixture;

// A position-addressed view of one table (the sheet's or a nested one).
using View = IndexedUtfTableView;

View Nested(const View& parent, uint32_t column, uint32_t row = 0) {
  uint32_t size = 0;
  const uint8_t* data = parent.table.GetData(row, column, &size);
  return View(size > 0 ? data : nullptr, size);
}

TEST(AcbWriter, ParsesTheDescription) {
  const AcbWriterSheet sheet = Parse(kDescription);
  EXPECT_EQ(sheet.name, "BGM");
  EXPECT_EQ(sheet.version, 0x01280200u);
  EXPECT_EQ(sheet.acf_hash[0], 0x00);
  EXPECT_EQ(sheet.acf_hash[15], 0xFF);
  EXPECT_EQ(sheet.acf_file, "settings.acf");
  ASSERT_EQ(sheet.waveforms.size(), 4u);
  EXPECT_TRUE(sheet.waveforms[0].stream);
  EXPECT_TRUE(sheet.waveforms[0].loop);
  EXPECT_EQ(sheet.waveforms[0].channels, 2);
  EXPECT_EQ(sheet.waveforms[0].sample_count, 480000u);
  EXPECT_TRUE(sheet.waveforms[0].sample_count_given);
  EXPECT_FALSE(sheet.waveforms[3].stream);
  EXPECT_EQ(sheet.waveforms[3].id, 16u);
  EXPECT_EQ(sheet.waveforms[3].file, "step.hca");
  EXPECT_EQ(sheet.waveforms[3].channels, 0);  // left to the tool
  ASSERT_EQ(sheet.cues.size(), 4u);
  const AcbWriterCue& title = sheet.cues[0];
  EXPECT_EQ(title.kind, AcbWriterCueKind::kSequence);
  EXPECT_EQ(title.rule, AcbSelectRule::kSequential);
  EXPECT_FLOAT_EQ(title.volume, 0.8f);
  EXPECT_EQ(title.categories, (std::vector<uint32_t>{10, 0x20}));
  EXPECT_EQ(title.user_data, "title screen # not a comment");
  EXPECT_EQ(sheet.cues[1].kind, AcbWriterCueKind::kWaveform);
  EXPECT_EQ(sheet.cues[1].wave_id, 7u);
  EXPECT_EQ(sheet.cues[1].length_ms, 123);
  EXPECT_EQ(sheet.cues[2].kind, AcbWriterCueKind::kSynth);
  EXPECT_EQ(sheet.cues[2].rule, AcbSelectRule::kRandom);
  EXPECT_TRUE(sheet.cues[2].tracks[0].has_weight);
  EXPECT_EQ(sheet.cues[2].tracks[1].weight, 70);
  EXPECT_EQ(sheet.cues[3].rule, AcbSelectRule::kPolyphonic);
}

TEST(AcbWriter, DescriptionErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"sheet A\nfrobnicate\n", "line 2: unknown statement frobnicate"},
      {"track wave=1\n", "line 1: track outside a cue"},
      {"wave 1 a.hca\nwave 1 b.hca\n", "line 2: wave 1 declared twice"},
      {"cue 1 a\n  track wave=3\nwave 2 x.hca\n", "line 2: unknown wave 3"},
      {"wave 1 a.hca\ncue 1 a\ncue 2 b\n  track wave=1\n", "line 2: cue 1 has no tracks"},
      {"wave 1 a.hca\ncue 1 a wave=1\n  track wave=1\n", "line 3: a wave cue has no tracks"},
      {"wave 1 a.hca\ncue 1 a sequence=loud\n", "line 2: unknown rule loud"},
      {"wave 1 a.hca\ncue 1 a\n track wave=1\ncue 1 b\n", "line 4: cue 1 declared twice"},
      {"wave 1 a.hca\ncue 1 a\n track wave=1\ncue 2 a\n", "line 4: cue name a used twice"},
      {"wave 1 a.hca\ncue 1 a\n track wave=1\n volume 0\n", "line 4: volume takes a number from 0.01 to 655.35"},
      {"wave 1 a.hca\ncue 1 a synth=random\n track wave=1\n volume 1\n", "line 4: volume needs a sequence cue"},
      {"wave 1 a.hca\ncue 1 a wave=1\n category 3\n", "line 3: categories need a sequence or synth cue"},
      {"wave 70000 a.hca\n", "line 1: bad wave ID 70000"},
      {"wave 0x1G a.hca\n", "line 1: bad wave ID 0x1G"},
      {"wave 1 a.hca rate=fast\n", "line 1: bad rate fast"},
      {"wave 1 a.hca shiny\n", "line 1: unknown wave option shiny"},
      {"acf_hash 0011\n", "line 1: acf_hash takes 32 hex digits"},
      {"version 0x100000000\n", "line 1: version takes one number"},
      {"acf\n", "line 1: acf takes one file"},
      {"cue 2147483648 a\n", "line 1: bad cue ID 2147483648"},
  };
  for (const Case& c : cases) {
    AcbWriterSheet sheet;
    std::string error;
    EXPECT_FALSE(AcbParseDescription(c.text, &sheet, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(AcbWriter, TheCueSheetReaderLoadsWhatItWrites) {
  const AcbWriterSheet sheet = Sample();
  Built built = Write(sheet);
  ASSERT_FALSE(built.awb.empty());  // two waves stream
  CriAtomTblCsb csb;
  ASSERT_EQ(csb.Load(built.acb.data(), built.acb.size(), false), 1);
  EXPECT_EQ(csb.GetNumCues(), 4);
  // Cue table sorted by id: 2, 3, 5, 9.
  EXPECT_EQ(csb.GetCueIdByIndex(0), 2);
  EXPECT_EQ(csb.GetCueIdByIndex(3), 9);
  for (const AcbWriterCue& cue : sheet.cues) {
    EXPECT_EQ(csb.GetCueIdByName(cue.name.c_str()), static_cast<int32_t>(cue.id)) << cue.name;
    EXPECT_STREQ(csb.GetCueNameById(static_cast<int32_t>(cue.id)), cue.name.c_str());
  }
  EXPECT_EQ(csb.GetCueLengthByName("se_click"), 123u);
  EXPECT_EQ(csb.GetCueLengthByName("bgm_title"), 0xFFFFFFFFu);  // its title waveform loops: no end
  EXPECT_EQ(csb.GetCueLengthByName("bgm_field"), 1000u);
  EXPECT_STREQ(csb.GetUserDataByName("bgm_title"), "title screen # not a comment");

  struct Expect {
    const char* cue;
    uint8_t storage;
    int16_t memory_id;
    int16_t stream_id;
    uint8_t channels;
    uint8_t loop;
  };
  const Expect expects[] = {{"bgm_title", 1, -1, 0, 2, 1},
                            {"bgm_field", 1, -1, 1, 1, 0},
                            {"se_click", 0, 7, -1, 1, 0},
                            {"se_step", 0, 16, -1, 1, 0}};
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.cue);
    CriAtomWaveformInfo info{};
    ASSERT_EQ(csb.GetWaveformInfoByName(e.cue, &info), 1);
    EXPECT_EQ(info.storage, e.storage);
    if (e.storage == 0) {
      EXPECT_EQ(info.wave_id, e.memory_id);
    } else {
      EXPECT_EQ(info.stream_wave_id, e.stream_id);
    }
    EXPECT_EQ(info.channel_count, e.channels);
    EXPECT_EQ(info.loop_flag, e.loop);
    EXPECT_EQ(info.encoding, kAcbEncodingHca);
  }
  CriAtomCueInfo info{};
  ASSERT_EQ(csb.GetCueInfo(csb.GetCueIndexFromName("se_step"), &info), 1);
  EXPECT_EQ(info.kind_figure, static_cast<int32_t>(AcbSelectRule::kRandom));
  ASSERT_EQ(csb.GetCueInfo(csb.GetCueIndexFromName("bgm_title"), &info), 1);
  EXPECT_EQ(info.kind_figure, static_cast<int32_t>(AcbSelectRule::kSequential));

  // The stream bank's header copy opens the bank file written beside the sheet.
  EXPECT_TRUE(csb.HasStream());
  ASSERT_EQ(csb.GetNumStreamSlots(), 1);
  uint32_t header_size = 0;
  const uint8_t* header = csb.GetStreamWaveBankHeader(0, &header_size);
  ASSERT_NE(header, nullptr);
  AwbMemoryBinder binder(built.awb.data(), built.awb.size());
  AwbHandle* bank = AwbHandle::CreateFromAfs2Header(header, header_size, &binder, "BGM.awb", nullptr, 0);
  ASSERT_NE(bank, nullptr);
  AwbWaveformInfo place{};
  ASSERT_EQ(bank->GetWaveformInfo(1, &place), 1);
  Bytes back(place.size);
  ASSERT_EQ(bank->Read(place.position, back.data(), back.size()), static_cast<int64_t>(back.size()));
  EXPECT_EQ(back, sheet.waveforms[1].data);
  AwbHandle::Destroy(bank);
  csb.Release();
}

TEST(AcbWriter, TablesHoldTheDescribedValues) {
  const AcbWriterSheet sheet = Sample();
  Built built = Write(sheet);
  View header(built.acb.data(), static_cast<uint32_t>(built.acb.size()));
  ASSERT_TRUE(header.ok);
  EXPECT_EQ(header.table.column_count, 64);
  EXPECT_EQ(header.table.GetUint32(0, 2), 0x01280200u);
  EXPECT_STREQ(header.table.GetString(0, 34), "BGM");
  uint32_t size = 0;
  const uint8_t* hash = header.table.GetData(0, 5, &size);
  ASSERT_EQ(size, 16u);
  EXPECT_EQ(std::memcmp(hash, sheet.acf_hash.data(), 16), 0);
  EXPECT_FLOAT_EQ(header.table.GetFloat32(0, 29), 1.0f);

  // The embedded bank holds the memory waves.
  const uint8_t* image = header.table.GetData(0, 21, &size);
  ASSERT_NE(image, nullptr);
  Bytes memory(image, image + size);
  AwbHandle* bank = AwbHandle::CreateOnMemory(memory.data(), static_cast<int64_t>(memory.size()), nullptr, 0);
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(bank->GetNumWaveforms(), 2);
  AwbWaveformInfo place{};
  ASSERT_EQ(bank->GetWaveformInfo(16, &place), 1);
  EXPECT_EQ(Bytes(memory.begin() + static_cast<std::ptrdiff_t>(place.position),
                  memory.begin() + static_cast<std::ptrdiff_t>(place.position + place.size)),
            sheet.waveforms[3].data);
  AwbHandle::Destroy(bank);

  // The title sequence: volume in hundredths, category command, rule.
  const View cues = Nested(header, 7);
  const View sequences = Nested(header, 17);
  const View commands = Nested(header, 15);
  ASSERT_TRUE(cues.ok && sequences.ok && commands.ok);
  const uint32_t title = 2;  // ids 2, 3, 5, 9
  ASSERT_EQ(cues.table.GetUint32(title, 0), 5u);
  ASSERT_EQ(cues.table.GetUint8(title, 1), 3);
  const uint32_t sequence = cues.table.GetUint16(title, 2);
  EXPECT_EQ(sequences.table.GetUint16(sequence, 0), 80);
  EXPECT_EQ(sequences.table.GetUint16(sequence, 1), 2);
  EXPECT_EQ(sequences.table.GetUint8(sequence, 11), 1);
  EXPECT_EQ(sequences.table.GetUint16(sequence, 12), 0xFFFF);
  const int32_t list = sequences.table.GetIndex(sequence, 3);
  ASSERT_GE(list, 0);
  const uint8_t* command = commands.table.GetData(static_cast<uint32_t>(list), 0, &size);
  const uint8_t expected[] = {0, 65, 8, 0, 0, 0, 10, 0, 0, 0, 0x20};
  ASSERT_EQ(size, sizeof(expected));
  EXPECT_EQ(std::memcmp(command, expected, size), 0);
}

TEST(AcbWriter, ShuffledListsLeaveRoomForTheirCopy) {
  AcbWriterSheet sheet = Sample();
  sheet.cues[0].rule = AcbSelectRule::kShuffle;
  sheet.cues[2].rule = AcbSelectRule::kShuffle;
  Built built = Write(sheet);
  View header(built.acb.data(), static_cast<uint32_t>(built.acb.size()));
  const View cues = Nested(header, 7);
  const View sequences = Nested(header, 17);
  const View synths = Nested(header, 14);
  uint32_t size = 0;
  sequences.table.GetData(cues.table.GetUint16(2, 2), 2, &size);
  EXPECT_EQ(size, 2u * 2 * 2);  // two tracks, twice
  synths.table.GetData(cues.table.GetUint16(3, 2), 3, &size);
  EXPECT_EQ(size, 2u * 4 * 2);  // two references, twice
  synths.table.GetData(cues.table.GetUint16(3, 2), 9, &size);
  EXPECT_EQ(size, 4u);  // the weights
}

TEST(AcbWriter, SheetWithoutStreamsHasNoStreamBank) {
  AcbWriterSheet sheet = Sample();
  for (AcbWriterWaveform& wave : sheet.waveforms) wave.stream = false;
  Built built = Write(sheet);
  EXPECT_TRUE(built.awb.empty());
  CriAtomTblCsb csb;
  ASSERT_EQ(csb.Load(built.acb.data(), built.acb.size(), false), 1);
  EXPECT_FALSE(csb.HasStream());
  csb.Release();
}

TEST(AcbWriter, OlderVersionsKeepTheStreamHeaderRaw) {
  // Before 1.26 the stream bank's header copy is the raw AFS2 header, not a table of slots.
  AcbWriterSheet sheet = Sample();
  sheet.version = 0x01150000;
  Built built = Write(sheet);
  CriAtomTblCsb csb;
  ASSERT_EQ(csb.Load(built.acb.data(), built.acb.size(), false), 1);
  ASSERT_EQ(csb.GetNumStreamSlots(), 1);
  uint32_t size = 0;
  const uint8_t* header = csb.GetStreamWaveBankHeader(0, &size);
  const Bytes expected = AwbHeaderOf(built.awb);
  ASSERT_EQ(size, expected.size());
  EXPECT_EQ(Bytes(header, header + size), expected);
  csb.Release();
}

TEST(AcbWriter, RefusesInconsistentSheets) {
  struct Case {
    const char* what;
    void (*edit)(AcbWriterSheet*);
    const char* error;
  };
  const Case cases[] = {
      {"unknown wave", [](AcbWriterSheet* s) { s->cues[0].tracks[0].wave_id = 99; }, "cue 5: unknown wave 99"},
      {"duplicate cue", [](AcbWriterSheet* s) { s->cues[1].id = 5; }, "cue 5 declared twice"},
      {"duplicate wave", [](AcbWriterSheet* s) { s->waveforms[1].id = 0; }, "wave 0 declared twice"},
      {"short header", [](AcbWriterSheet* s) { s->header_columns = 63; }, "a cue sheet header needs 64 columns"},
  };
  for (const Case& c : cases) {
    AcbWriterSheet sheet = Sample();
    c.edit(&sheet);
    Bytes acb, awb;
    std::string error;
    EXPECT_FALSE(AcbWrite(sheet, &acb, &awb, &error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

}  // namespace
