// Loading cue sheets: version, column-count and target checks, sub-tables,
// run-time cells, stream wave bank slots and work areas, cue limit work areas,
// the memory wave bank and the consistency check against the settings file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "formats/acb_cue_sheet.h"
#include "formats/acf_file.h"
#include "formats/awb_bank.h"
#include "writers/acf_writer.h"
#include "writers/awb_writer.h"
#include "acb_test_fixture.h"
#include "format_test_support.h"

namespace {

using namespace acb_test;

const char kNewer[] = "E2011053001:ACB file is made by newer format. Please update sound library.";
const char kOlder[] = "E2010022307:ACB file is made by older format. Please update sound tools.";
const char k32Bit[] =
    "E2014031002:This ACB file is for 32bit environment. Cannot use the data for 32bit environment in 64bit "
    "environment.";
const char kSetFailed[] =
    "E2009120814:Failed to initialize CriAtomTblCsb. Maybe, This ACB file was made by newer format. Please update "
    "sound library.";
const char kMismatch[] = "W2010022305:Failed in the consistency check of the ACF file.";

// One cue playing one waveform of the memory bank.
Sheet MinimalSheet() {
  Sheet s;
  s.cue = Table{"Cue", CueTypes(), {CueRow(10, 1, 0, 1000)}}.Build();
  s.cue_name = Table{"CueName", {kUtfString, kUtfUint16}, {{T("one"), U(0)}}}.Build();
  s.waveform = Table{"Waveform", WaveformTypes(), {WaveRow(0)}}.Build();
  return s;
}

struct Loaded {
  Bytes bytes;
  CriAtomTblCsb sheet;
  int32_t Load(const Sheet& s, bool without_stream = false) {
    bytes = s.Build();
    return sheet.Load(bytes.data(), bytes.size(), without_stream);
  }
};

// A registered settings file for the duration of a test.
class RegisteredAcf {
 public:
  explicit RegisteredAcf(const AcfWriterDescription& description) {
    std::string error;
    EXPECT_TRUE(AcfWrite(description, &bytes_, &error)) << error;
    EXPECT_TRUE(CriAtomTblAcf::Register(bytes_.data(), bytes_.size()));
  }
  ~RegisteredAcf() { CriAtomTblAcf::Unregister(); }
  const uint8_t* Hash() const { return CriAtomTblAcf::Registered()->GetHash(); }

 private:
  Bytes bytes_;
};

TEST(AcbCueSheetLoad, HeaderColumnCount) {
  struct Case {
    uint16_t columns;
    int32_t loads;
  } cases[] = {{64, 1}, {65, 0}, {24, 1}};
  for (const Case& c : cases) {
    CriMessageCapture capture;
    Sheet s = MinimalSheet();
    s.header_columns = c.columns;
    Loaded l;
    EXPECT_EQ(l.Load(s), c.loads) << c.columns;
    EXPECT_EQ(capture.Has(kNewer), c.loads == 0) << c.columns;
    EXPECT_EQ(l.sheet.IsLoaded(), c.loads == 1);
  }
}

TEST(AcbCueSheetLoad, VersionGates) {
  {
    CriMessageCapture capture;
    Sheet s = MinimalSheet();
    s.version = 0x0005FFFF;
    Loaded l;
    EXPECT_EQ(l.Load(s), 0);
    EXPECT_TRUE(capture.Has(kOlder));
  }
  // The oldest accepted version loads, and every table gated later reads as absent.
  Sheet s = MinimalSheet();
  s.version = 0x00060000;
  s.string_value = StringValues({"x"});
  s.event = Table{"Event", {kUtfUint8, kUtfString, kUtfUint32, kUtfString, kUtfUint16, kUtfUint8},
                  {{U(1), T("a"), U(1), T("b"), U(0), U(0)}}}.Build();
  s.limit_work = Bytes(256, 0);
  s.limit_lists = 1;
  s.limit_nodes = 2;
  s.stream_bank = Table{"StreamAwb", {kUtfString, kUtfVLData}, {{T("bank"), D({})}}}.Build();
  Loaded l;
  ASSERT_EQ(l.Load(s), 1);
  EXPECT_EQ(l.sheet.GetFormatVersion(), 0x00060000u);
  EXPECT_STREQ(l.sheet.GetName(), "");
  EXPECT_EQ(l.sheet.GetTables().string_value.rows(), 0u);
  EXPECT_EQ(l.sheet.GetTables().event.rows(), 0u);
  EXPECT_EQ(l.sheet.GetTables().stream_bank.rows(), 0u);
  EXPECT_EQ(l.sheet.CountLimitHolders(0), -1);  // no cue limit work area before 0x00090000
  EXPECT_EQ(l.sheet.GetLimitMode(), 255);
  EXPECT_EQ(l.sheet.FindStreamSlot("bank"), 0);  // no slot table before 0x01260000
  EXPECT_STREQ(l.sheet.GetStreamSlotName(0), "");
}

TEST(AcbCueSheetLoad, Target) {
  for (uint8_t target : {0, 6, 1, 2}) {
    CriMessageCapture capture;
    Sheet s = MinimalSheet();
    s.target = target;
    Loaded l;
    const bool accepted = target == 0 || target == 6;
    EXPECT_EQ(l.Load(s), accepted ? 1 : 0) << int(target);
    EXPECT_EQ(capture.Has(k32Bit), !accepted) << int(target);
  }
}

TEST(AcbCueSheetLoad, RefusedSubTables) {
  // A sub-table with more columns than its layout allows refuses the file; a
  // damaged cue name table only loses the names.
  {
    CriMessageCapture capture;
    Sheet s = MinimalSheet();
    std::vector<UtfType> wide = WaveformTypes();
    wide.push_back(kUtfUint8);
    s.waveform = Table{"Waveform", wide, {}}.Build();
    Loaded l;
    EXPECT_EQ(l.Load(s), 0);
    EXPECT_TRUE(capture.Has("E2010090700B:The number of Field exceeds the number of MAX Field."));
    EXPECT_NE(std::string(l.sheet.GetLoadFault()).find("is not one the reader takes"), std::string::npos)
        << l.sheet.GetLoadFault();
  }
  {
    Sheet s = MinimalSheet();
    s.cue_name = Bytes{'@', 'U', 'T', 'F', 0, 0, 0, 200};
    Loaded l;
    EXPECT_EQ(l.Load(s), 1);
    EXPECT_EQ(l.sheet.GetTables().cue_name.rows(), 0u);
    EXPECT_STREQ(l.sheet.GetLoadFault(), "");
  }
}

TEST(AcbCueSheetLoad, SetGetVersionAndRelease) {
  CriMessageCapture capture;
  Bytes good = MinimalSheet().Build();
  CriAtomTblCsb sheet;
  EXPECT_EQ(sheet.Set(good.data(), good.size()), 1);
  EXPECT_EQ(sheet.Set(good.data(), good.size()), 0);
  EXPECT_TRUE(capture.Has("E2009120802:ACB File is already set."));
  sheet.Release();
  EXPECT_FALSE(sheet.IsLoaded());

  Sheet old = MinimalSheet();
  old.version = 0x00050000;
  Bytes bad = old.Build();
  EXPECT_EQ(sheet.Set(bad.data(), bad.size()), 0);
  EXPECT_TRUE(capture.Has(kSetFailed));
  EXPECT_FALSE(sheet.IsLoaded());

  EXPECT_EQ(CriAtomTblCsb::GetVersion(good.data(), good.size()), 0x01280200);
  EXPECT_EQ(CriAtomTblCsb::GetVersion(bad.data(), bad.size()), -1);
  EXPECT_TRUE(capture.Has(
      "E2009120813:Failed to initialize CriAtomTblCsb. Maybe, This ACB file was made by newer format. Please update "
      "sound library."));
  // A trial load leaves nothing in the list of loaded sheets.
  EXPECT_EQ(CriAtomTblCsb::FirstLoaded(), nullptr);
}

TEST(AcbCueSheetLoad, RunTimeCellsStartEmpty) {
  Sheet s = MinimalSheet();
  auto synth = SynthRow(1, Refs({{1, 0}, {1, 0}}));
  synth[7] = U(1);
  synth[8] = U(2);
  s.synth = Table{"Synth", SynthTypes(), {synth, synth}}.Build();
  auto seq = SequenceRow(1, {0});
  seq[12] = U(3);
  seq[13] = U(4);
  s.sequence = Table{"Sequence", SequenceTypes(), {seq}}.Build();
  s.track = Table{"Track", TrackTypes(), {TrackRow(kNone16)}}.Build();
  Loaded l;
  ASSERT_EQ(l.Load(s), 1);
  const auto& t = l.sheet.GetTables();
  for (uint32_t r = 0; r < 2; ++r) {
    EXPECT_EQ(t.synth.view.GetUint16(r, 7), 0xFFFF);
    EXPECT_EQ(t.synth.view.GetUint16(r, 8), 0xFFFF);
  }
  EXPECT_EQ(t.sequence.view.GetUint16(0, 12), 0xFFFF);
  EXPECT_EQ(t.sequence.view.GetUint16(0, 13), 0xFFFF);
}

Sheet StreamSheet(uint32_t slots, uint32_t work_size) {
  Sheet s = MinimalSheet();
  Table bank{"StreamAwb", {kUtfString, kUtfVLData}, {}};
  for (uint32_t i = 0; i < slots; ++i) bank.rows.push_back({T("bank" + std::to_string(i)), D({})});
  s.stream_bank = bank.Build();
  s.stream_work = Bytes(work_size, 0xAA);
  return s;
}

TEST(AcbCueSheetLoad, StreamWorkArea) {
  struct Case {
    uint32_t slots;
    uint32_t size;
    int32_t loads;
  } cases[] = {{3, 3 * 2048 + 47, 0}, {3, 3 * 2048 + 48, 1}, {1, 2048 + 16, 1}, {1, 2048, 0}};
  for (const Case& c : cases) {
    CriMessageCapture capture;
    Loaded l;
    EXPECT_EQ(l.Load(StreamSheet(c.slots, c.size)), c.loads) << c.slots << " " << c.size;
    EXPECT_EQ(capture.Has("E2015051807:Stream awb work overflow."), c.loads == 0);
    if (c.loads) {
      EXPECT_EQ(l.sheet.GetNumStreamSlots(), c.slots);
      for (uint32_t i = 0; i < c.slots; ++i) EXPECT_FALSE(l.sheet.IsStreamSlotAttached(i));
    }
  }
  // A load without streams takes no work area and makes no check.
  Loaded l;
  EXPECT_EQ(l.Load(StreamSheet(3, 16), true), 1);
}

TEST(AcbCueSheetLoad, StreamSlots) {
  CriMessageCapture capture;
  Loaded l;
  ASSERT_EQ(l.Load(StreamSheet(3, 3 * 2048 + 48)), 1);
  CriAtomTblCsb& sheet = l.sheet;
  EXPECT_TRUE(sheet.HasStream());
  EXPECT_EQ(sheet.FindStreamSlot("bank1"), 1);
  EXPECT_EQ(sheet.FindStreamSlot("bank2"), 2);
  EXPECT_EQ(sheet.FindStreamSlot("other"), 0xFFFF);
  EXPECT_STREQ(sheet.GetStreamSlotName(2), "bank2");
  EXPECT_EQ(sheet.GetStreamSlotWork(1), sheet.GetStreamSlotWork(0) + 2048);

  AwbHandle* fake = reinterpret_cast<AwbHandle*>(uintptr_t{0x1000});
  EXPECT_EQ(sheet.AttachStreamWaveBank(1, fake, nullptr), 1);
  EXPECT_TRUE(sheet.IsStreamSlotAttached(1));
  EXPECT_EQ(sheet.GetStreamSlot(1), fake);
  EXPECT_EQ(sheet.GetStreamSlot(-1), nullptr);
  EXPECT_EQ(sheet.AttachStreamWaveBank(3, fake, nullptr), 0);  // no such slot
  EXPECT_EQ(sheet.SetStreamWaveBank(fake), 1);
  EXPECT_EQ(sheet.SetStreamWaveBank(fake), 0);
  EXPECT_TRUE(capture.Has("E2011091600:The Stream Awb handle is already set."));
  sheet.DetachStreamWaveBank(0);
  sheet.DetachStreamWaveBank(1);
  EXPECT_FALSE(sheet.IsStreamSlotAttached(1));
  sheet.Release();

  // Without a stream work area there is nothing to attach to.
  Loaded plain;
  ASSERT_EQ(plain.Load(MinimalSheet()), 1);
  EXPECT_FALSE(plain.sheet.HasStream());
  EXPECT_EQ(plain.sheet.AttachStreamWaveBank(0, fake, nullptr), 0);
  EXPECT_TRUE(
      capture.Has("E2010030401:An ACB file corresponding to the stream playback is not yet loaded."));
  CriAtomTblCsb empty;
  EXPECT_FALSE(empty.HasStream());
  EXPECT_TRUE(capture.Has("E2010031902:An ACB file is not yet loaded."));
}

TEST(AcbCueSheetLoad, OldStreamWorkAreaAtTheEnd) {
  // Versions 0x00200001 to 0x00600000 keep the area in the file's last bytes,
  // as many as column 28's size field says.
  Sheet s = MinimalSheet();
  s.version = 0x00300000;
  s.stream_work_size = Bytes(96, 0);
  Loaded l;
  ASSERT_EQ(l.Load(s), 1);
  EXPECT_TRUE(l.sheet.HasStream());
  EXPECT_EQ(l.sheet.GetStreamSlotWork(0), l.bytes.data() + l.bytes.size() - 96);
  EXPECT_EQ(l.sheet.GetNumStreamSlots(), 1);
}

TEST(AcbCueSheetLoad, CueLimitWorkArea) {
  // Lists and nodes are written into the file's work area only when they fit.
  struct Case {
    uint16_t lists;
    uint16_t nodes;
    uint32_t size;
    int32_t loads;
  } cases[] = {{2, 4, 2 * 2 * 24 + 4 * 16 + 8, 1}, {2, 4, 2 * 2 * 24 + 4 * 16 - 1, 0}, {0, 0, 8, 1}};
  for (const Case& c : cases) {
    Sheet s = MinimalSheet();
    s.limit_lists = c.lists;
    s.limit_nodes = c.nodes;
    s.limit_work = Bytes(c.size, 0xEE);
    Loaded l;
    EXPECT_EQ(l.Load(s), c.loads) << c.size;
    // Refused where the kit says nothing: the load says why.
    EXPECT_STREQ(l.sheet.GetLoadFault(),
                 c.loads ? "" : "its cue limit area lies over other data of the file or cannot hold its lists");
    if (c.loads && c.lists) {
      EXPECT_EQ(l.sheet.CountLimitHolders(0), 0);
      EXPECT_EQ(l.sheet.CountLimitHolders(c.lists), -1);
    }
  }
}

TEST(AcbCueSheetLoad, WorkAreasMustNotShareBytes) {
  // A work area over a sub-table would let the lists written into it corrupt
  // the table (and the table's run-time cells corrupt the lists).
  for (uint32_t column : {23u, 62u}) {
    Sheet s = StreamSheet(1, 2048 + 16);
    s.limit_lists = 1;
    s.limit_nodes = 1;
    s.limit_work = Bytes(2 * 24 + 16 + 8, 0);
    s.synth = Table{"Synth", SynthTypes(), {SynthRow(0, Bytes(512, 0)), SynthRow(0, Bytes(2048, 0))}}.Build();
    Loaded l;
    l.bytes = s.Build();
    ASSERT_EQ(l.sheet.Load(l.bytes.data(), l.bytes.size(), false), 1);
    l.sheet.Release();
    AliasBlock(&l.bytes, column, 14);
    EXPECT_EQ(l.sheet.Load(l.bytes.data(), l.bytes.size(), false), 0) << column;
    EXPECT_STRNE(l.sheet.GetLoadFault(), "") << column;
  }
}

TEST(AcbCueSheetLoad, CueLimitLists) {
  Sheet s = MinimalSheet();
  s.limit_lists = 2;
  s.limit_nodes = 3;
  s.limit_work = Bytes(2 * 2 * 24 + 3 * 16 + 8, 0);
  Loaded l;
  ASSERT_EQ(l.Load(s), 1);
  CriAtomTblCsb& sheet = l.sheet;
  uint64_t stopped = 0;
  EXPECT_EQ(sheet.AcquireLimitNode(1, 2, 0, 101, &stopped), 1);
  EXPECT_EQ(sheet.AcquireLimitNode(1, 2, 0, 102, &stopped), 1);
  EXPECT_EQ(sheet.AcquireLimitNode(1, 2, 0, 103, &stopped), 2);
  EXPECT_EQ(stopped, 101u);
  EXPECT_EQ(sheet.CountLimitHolders(1), 2);
  EXPECT_EQ(sheet.AcquireLimitNode(1, 2, 1, 104, &stopped), 0);  // mode 1 refuses
  sheet.ReleaseLimitNodes(102);
  EXPECT_EQ(sheet.CountLimitHolders(1), 1);
  EXPECT_EQ(sheet.AcquireLimitNode(1, 2, 1, 104, &stopped), 1);
  // List 0 gets the one node left.
  EXPECT_EQ(sheet.AcquireLimitNode(0, 5, 1, 201, &stopped), 1);
  EXPECT_EQ(sheet.AcquireLimitNode(0, 5, 1, 202, &stopped), 0);
  EXPECT_EQ(sheet.AcquireLimitNode(9, 1, 0, 1, &stopped), -1);
}

TEST(AcbCueSheetLoad, SheetLimitReservesNodes) {
  Sheet s = MinimalSheet();
  s.limit_lists = 1;
  s.limit_nodes = 4;
  s.limit_mode = 1;
  s.limit_count = 2;
  s.limit_work = Bytes(2 * 24 + 4 * 16 + 8, 0);
  Loaded l;
  ASSERT_EQ(l.Load(s), 1);
  uint64_t stopped = 0;
  EXPECT_EQ(l.sheet.AcquireLimitNode(0, 2, 1, 1, &stopped), 1);
  EXPECT_EQ(l.sheet.AcquireLimitNode(0, 2, 1, 2, &stopped), 1);
  EXPECT_EQ(l.sheet.AcquireLimitNode(0, 2, 1, 3, &stopped), 0);
}

TEST(AcbCueSheetLoad, MemoryWaveBank) {
  Sheet s = MinimalSheet();
  Bytes awb;
  std::string error;
  ASSERT_TRUE(AwbWrite({{0, Bytes(100, 1)}, {5, Bytes(20, 2)}}, AwbWriterOptions{}, &awb, &error)) << error;
  s.memory_awb = awb;
  Loaded l;
  ASSERT_EQ(l.Load(s), 1);
  AwbHandle* bank = l.sheet.GetMemoryWaveBank();
  ASSERT_NE(bank, nullptr);
  AwbWaveformInfo info;
  EXPECT_EQ(bank->GetWaveformInfo(5, &info), 1);
  EXPECT_EQ(info.size, 20u);
  l.sheet.Release();
  EXPECT_EQ(l.sheet.GetMemoryWaveBank(), nullptr);

  // An image that is no wave bank refuses the file.
  CriMessageCapture capture;
  s.memory_awb = Bytes(64, 0x11);
  Loaded bad;
  EXPECT_EQ(bad.Load(s), 0);
}

TEST(AcbCueSheetLoad, KindTwoReportsItsName) {
  struct Heard {
    std::vector<std::string> names;
  } heard;
  CriAtomTblCsb::SetCueSheetCallback(
      [](void* user, const char* name) { static_cast<Heard*>(user)->names.push_back(name); }, &heard);
  Sheet s = MinimalSheet();
  s.kind = 2;
  s.name = "voices";
  Loaded a;
  ASSERT_EQ(a.Load(s), 1);
  Loaded b;
  ASSERT_EQ(b.Load(s, true), 1);  // without streams: no callback
  s.kind = 0;
  Loaded c;
  ASSERT_EQ(c.Load(s), 1);
  CriAtomTblCsb::SetCueSheetCallback(nullptr, nullptr);
  ASSERT_EQ(heard.names.size(), 1u);
  EXPECT_EQ(heard.names[0], "voices");
}

TEST(AcbCueSheetLoad, LoadedListKeepsOrder) {
  Sheet s = MinimalSheet();
  s.name = "first";
  Loaded a;
  ASSERT_EQ(a.Load(s), 1);
  s.name = "second";
  Loaded b;
  ASSERT_EQ(b.Load(s), 1);
  EXPECT_EQ(CriAtomTblCsb::FirstLoaded(), &a.sheet);
  EXPECT_EQ(a.sheet.NextLoaded(), &b.sheet);
  EXPECT_EQ(CriAtomTblCsb::FindLoadedByName("second"), &b.sheet);
  a.sheet.Release();
  EXPECT_EQ(CriAtomTblCsb::FirstLoaded(), &b.sheet);
  EXPECT_EQ(CriAtomTblCsb::FindLoadedByName("first"), nullptr);
}

// ---- Consistency check ----

AcfWriterDescription Settings() {
  AcfWriterDescription d;
  d.categories = {{1, "bgm", 0}, {2, "se", 1}};
  d.selectors = {{"mood", {"calm", "tense"}}};
  d.game_variables = {{3, "speed", 0.0f}};
  d.voice_limit_groups = {{"steps", 4}};
  return d;
}

Bytes SettingsRefs(const std::vector<std::vector<UtfCell>>& rows) {
  return Table{"AcfReference", {kUtfUint8, kUtfString, kUtfString, kUtfUint32}, rows}.Build();
}

TEST(AcbConsistency, NoHashNoMessage) {
  for (bool registered : {false, true}) {
    CriMessageCapture capture;
    std::unique_ptr<RegisteredAcf> acf;
    if (registered) acf = std::make_unique<RegisteredAcf>(Settings());
    Loaded l;
    ASSERT_EQ(l.Load(MinimalSheet()), 1);
    EXPECT_TRUE(capture.texts().empty()) << registered;
  }
}

TEST(AcbConsistency, HashWithoutSettings) {
  CriMessageCapture capture;
  Sheet s = MinimalSheet();
  s.hash[3] = 1;
  Loaded l;
  ASSERT_EQ(l.Load(s), 1);
  EXPECT_TRUE(capture.Has("W2010030405:ACF file is not registered."));
}

TEST(AcbConsistency, MatchingHashIsQuiet) {
  RegisteredAcf acf(Settings());
  CriMessageCapture capture;
  Sheet s = MinimalSheet();
  std::memcpy(s.hash.data(), acf.Hash(), 16);
  Loaded l;
  ASSERT_EQ(l.Load(s), 1);
  EXPECT_TRUE(capture.texts().empty());
}

TEST(AcbConsistency, OlderSheetReportsMismatchAtOnce) {
  RegisteredAcf acf(Settings());
  CriMessageCapture capture;
  Sheet s = MinimalSheet();
  s.version = 0x01150000;
  s.hash.fill(7);
  // A reference that would fail is never looked up at this version.
  s.settings_ref = SettingsRefs({{U(6), T("missing"), T(""), U(0)}});
  Loaded l;
  ASSERT_EQ(l.Load(s), 1);
  ASSERT_EQ(capture.texts().size(), 1u);
  EXPECT_EQ(capture.texts()[0], kMismatch);
}

TEST(AcbConsistency, ReferenceWalk) {
  RegisteredAcf acf(Settings());
  struct Case {
    std::vector<std::vector<UtfCell>> rows;
    bool mismatch;
  } cases[] = {
      {{{U(1), T(""), T(""), U(3)}, {U(2), T("speed"), T(""), U(0)}, {U(3), T(""), T(""), U(2)},
        {U(6), T("steps"), T(""), U(0)}, {U(7), T("mood"), T("tense"), U(0)}, {U(8), T("mood"), T(""), U(0)}},
       false},
      {{{U(8), T("mood"), T(""), U(0)}, {U(7), T("mood"), T("angry"), U(0)}}, true},
      {{{U(6), T("nothing"), T(""), U(0)}}, true},
  };
  for (const Case& c : cases) {
    CriMessageCapture capture;
    Sheet s = MinimalSheet();
    s.hash.fill(9);
    s.settings_ref = SettingsRefs(c.rows);
    Loaded l;
    ASSERT_EQ(l.Load(s), 1);  // a mismatch never refuses the file
    EXPECT_EQ(capture.Has(kMismatch), c.mismatch);
  }
  // The error mode reports the same as an error.
  CriAtomTblCsb::SetConsistencyMismatchError(true);
  CriMessageCapture capture;
  Sheet s = MinimalSheet();
  s.hash.fill(9);
  s.settings_ref = SettingsRefs({{U(6), T("nothing"), T(""), U(0)}});
  Loaded l;
  EXPECT_EQ(l.Load(s), 1);
  CriAtomTblCsb::SetConsistencyMismatchError(false);
  EXPECT_TRUE(capture.Has("E2010022306:Failed in the consistency check of the ACF file."));
  // With the check off nothing is compared.
  CriAtomTblCsb::SetConsistencyCheck(false);
  CriMessageCapture quiet;
  Loaded m;
  EXPECT_EQ(m.Load(s), 1);
  CriAtomTblCsb::SetConsistencyCheck(true);
  EXPECT_TRUE(quiet.texts().empty());
}

}  // namespace
