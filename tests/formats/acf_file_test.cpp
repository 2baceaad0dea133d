#include "formats/acf_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "format_test_support.h"
#include "support/acf_fixture.h"
#include "writers/acf_writer.h"
#include "writers/utf_writer.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace acf_file_test {

namespace {

using Bytes = std::vector<uint8_t>;
using namespace acf_fixture;

// The loaded object and its bytes, which must outlive it.
struct Loaded {
  Bytes bytes;
  std::unique_ptr<CriAtomTblAcf> acf = std::make_unique<CriAtomTblAcf>();
  bool ok = false;
  explicit Loaded(const AcfWriterDescription& d) : bytes(WriteAcf(d)) { ok = acf->Load(bytes.data(), bytes.size()); }
};

TEST(AcfFile, LooksUpWhatTheWriterWrote) {
  const AcfWriterDescription d = AcfSample();
  Loaded f(d);
  ASSERT_TRUE(f.ok);
  CriAtomTblAcf& acf = *f.acf;
  EXPECT_EQ(acf.GetFormatVersion(), d.version);
  EXPECT_STREQ(acf.GetName(), "BriselQ7");
  ASSERT_NE(acf.GetHash(), nullptr);
  const std::array<uint8_t, 16> hash = AcfDerivedHash(d);
  EXPECT_EQ(std::memcmp(acf.GetHash(), hash.data(), 16), 0);

  // Categories: sorted by id, names through the name table.
  ASSERT_EQ(acf.GetNumCategories(), 4u);
  const uint16_t voice = acf.GetCategoryIndexById(30);
  EXPECT_EQ(voice, 2);
  EXPECT_EQ(acf.GetCategoryIndexByName("voice"), voice);
  EXPECT_EQ(acf.GetCategoryIndexByName("bgm"), acf.GetCategoryIndexById(10));
  EXPECT_EQ(acf.GetCategoryIndexByName("nothing"), kAcfNone);
  AcfCategoryInfo info;
  ASSERT_EQ(acf.GetCategoryInfo(voice, &info), 1);
  EXPECT_EQ(info.id, 30u);
  EXPECT_EQ(info.group, 1);
  EXPECT_STREQ(info.name, "voice");
  EXPECT_FLOAT_EQ(info.parameter0, 1.0f);
  EXPECT_EQ(info.value16, -1);
  EXPECT_EQ(acf.GetCategoryInfo(4, &info), 0);
  {
    CriMessageCapture messages;
    EXPECT_EQ(acf.GetCategoryIndexById(11), kAcfNone);
    EXPECT_TRUE(messages.Has("E2013013001:Specified category id '11' is not found."));
  }
  uint32_t groups = 0;
  uint32_t count = 0;
  EXPECT_EQ(acf.CheckCategoryConfig(CriAtomAcfKitConfig{}, &groups, &count), 1);
  EXPECT_EQ(groups, 3u);
  EXPECT_EQ(count, 4u);
  {
    CriMessageCapture messages;
    EXPECT_EQ(acf.CheckCategoryConfig(CriAtomAcfKitConfig{4, 3, 16}, nullptr, nullptr), 0);
    EXPECT_EQ(acf.CheckCategoryConfig(CriAtomAcfKitConfig{4, 16, 2}, nullptr, nullptr), 0);
    EXPECT_TRUE(messages.Has("E2010051300:Too many categories. (Increase max_categories of CriAtomExConfig.)"));
    EXPECT_TRUE(messages.Has("E2010051302:Too many category groups. (Increase max_categories of CriAtomExConfig.)"));
  }

  // Selectors and their labels (the label search stays inside its selector).
  const uint16_t weather = acf.GetSelector("weather");
  ASSERT_NE(weather, kAcfNone);
  uint16_t first = 0;
  EXPECT_EQ(acf.GetNumSelectorLabels(weather, &first), 3);
  EXPECT_STREQ(acf.GetSelectorLabelName(acf.GetSelectorLabel("weather", "snow")), "snow");
  EXPECT_EQ(acf.GetSelectorLabel("weather", "snow"), first + 2);
  {
    CriMessageCapture messages;
    EXPECT_EQ(acf.GetSelectorLabel("weather", "inside"), kAcfNone);
    EXPECT_EQ(acf.GetSelectorLabel("season", "sun"), kAcfNone);
    EXPECT_EQ(acf.GetSelector("season"), kAcfNone);
    EXPECT_TRUE(messages.Has("W2013080943:Specified selector label 'inside' is not found."));
    EXPECT_TRUE(messages.Has("W2013080942:Specified selector 'season' is not found."));
    EXPECT_TRUE(messages.Has("E2013081350:Specified selector 'season' is not found."));
  }

  // Voice limit groups, and the limits written into the work area.
  const uint16_t footsteps = acf.GetVoiceLimitGroupIndex("footsteps");
  ASSERT_NE(footsteps, kAcfNone);
  EXPECT_EQ(acf.GetVoiceLimit(footsteps), 2);
  const uint32_t* limits = acf.GetVoiceLimits();
  ASSERT_NE(limits, nullptr);
  EXPECT_EQ(limits[0], 2u);
  EXPECT_EQ(limits[1 + footsteps], 2u);
  EXPECT_EQ(limits[1 + acf.GetVoiceLimitGroupIndex("voices")], 4u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(limits) % 8, 0u);
  EXPECT_GE(reinterpret_cast<const uint8_t*>(limits), f.bytes.data());
  EXPECT_LE(reinterpret_cast<const uint8_t*>(limits + 3), f.bytes.data() + f.bytes.size());

  // AISACs.
  EXPECT_EQ(acf.GetAisacControlId("Distance"), 1);
  EXPECT_STREQ(acf.GetAisacControlName(0), "Any");
  const uint16_t lowpass = acf.GetGlobalAisacIndex("lowpass");
  EXPECT_EQ(lowpass, 1);
  EXPECT_STREQ(acf.GetGlobalAisacName(lowpass), "lowpass");
  AcfAisac aisac;
  EXPECT_EQ(acf.GetAisac(static_cast<uint16_t>(0x8000 | lowpass), &aisac), 1);
  EXPECT_TRUE(aisac.global);
  EXPECT_EQ(aisac.modulation_row, -1);
  EXPECT_EQ(acf.GetAisac(0x8000 | 5, &aisac), 0);
  EXPECT_EQ(acf.GetAisac(0, &aisac), 0);  // no local AISAC table

  // Buses and the DSP setting.
  EXPECT_EQ(acf.GetBusIndex("Aux"), 0);
  EXPECT_EQ(acf.GetBusIndex("BusReverb"), 1);
  EXPECT_EQ(acf.GetBusIndex("MasterOut"), 2);
  EXPECT_EQ(acf.GetBusIndex("BUS0"), -1);
  AcfDspSetting setting;
  ASSERT_EQ(acf.GetDspSetting("DspBusSetting_0", &setting), 1);
  EXPECT_EQ(setting.bus_count, 3);
  EXPECT_EQ(setting.snapshot_first, 0);
  EXPECT_EQ(setting.snapshot_count, 2);
  AcfDspBus bus;
  ASSERT_EQ(acf.GetDspBus(1, &bus), 1);
  EXPECT_STREQ(bus.name, "BusReverb");
  EXPECT_FLOAT_EQ(bus.values[0], 0.5f);
  AcfDspSnapshot snapshot;
  EXPECT_EQ(acf.FindDspSnapshot("DspBusSetting_0", "night", &snapshot), 1);
  EXPECT_STREQ(snapshot.name, "night");
  {
    CriMessageCapture messages;
    EXPECT_EQ(acf.FindDspSnapshot("DspBusSetting_0", "noon", &snapshot), 0);
    EXPECT_TRUE(messages.Has("W2013103112:Could not find specified snapshot(noon)."));
    EXPECT_EQ(acf.GetDspSnapshot(2, &snapshot), 0);
    EXPECT_TRUE(messages.Has("E2012110806:The specified index is beyond the number of dsp setting snapshots."));
  }
  const float block[4] = {1, 2, 3, 4};
  EXPECT_EQ(acf.WriteDspValues(AcfDspValueKind::kBus, 2, block, sizeof(block)), 16u);
  float back[4] = {};
  EXPECT_EQ(acf.ReadDspValues(AcfDspValueKind::kBus, 2, back, sizeof(back)), 16u);
  EXPECT_EQ(std::memcmp(back, block, 16), 0);
  EXPECT_EQ(acf.ReadDspValues(AcfDspValueKind::kBus, 2, back, 15), 0u);

  const AcfInfo summary = acf.GetInfo();
  EXPECT_EQ(summary.category_count, 4u);
  EXPECT_EQ(summary.game_variable_count, 3u);
  EXPECT_EQ(summary.bus_count, 3u);
  EXPECT_EQ(summary.max_buses_per_setting, 3u);
  EXPECT_EQ(summary.voice_limit_group_count, 2u);
  EXPECT_EQ(summary.global_aisac_count, 2u);
}

TEST(AcfFile, GameVariablesLiveInTheLoadedFile) {
  Loaded f(AcfSample());
  ASSERT_TRUE(f.ok);
  CriAtomTblAcf& acf = *f.acf;
  EXPECT_EQ(acf.GetNumGameVariables(), 3);
  EXPECT_FLOAT_EQ(acf.GetGameVariable(uint16_t{3}), 0.25f);
  EXPECT_FLOAT_EQ(acf.GetGameVariable("mood"), -2.0f);
  const Bytes before = f.bytes;
  EXPECT_EQ(acf.SetGameVariable(uint16_t{3}, 0.5f), 1);
  EXPECT_FLOAT_EQ(acf.GetGameVariable(uint16_t{3}), 0.5f);
  EXPECT_FLOAT_EQ(acf.GetGameVariable("speed"), 0.5f);
  EXPECT_NE(before, f.bytes);  // the value is stored in the file's bytes
  // Another object over the same bytes sees it.
  CriAtomTblAcf second;
  ASSERT_TRUE(second.Load(f.bytes.data(), f.bytes.size()));
  EXPECT_FLOAT_EQ(second.GetGameVariable("speed"), 0.5f);
  EXPECT_EQ(acf.SetGameVariable("depth", 3.0f), 1);
  AcfGameVariableInfo info;
  ASSERT_EQ(acf.GetGameVariableInfoById(1, &info), 1);
  EXPECT_STREQ(info.name, "depth");
  EXPECT_FLOAT_EQ(info.value, 3.0f);

  CriMessageCapture messages;
  EXPECT_EQ(acf.SetGameVariable(uint16_t{2}, 1.0f), 0);
  EXPECT_EQ(acf.SetGameVariable("none", 1.0f), 0);
  acf.GetGameVariable(uint16_t{2});
  acf.GetGameVariable("none");
  EXPECT_EQ(acf.GetGameVariableInfoById(2, &info), 0);
  EXPECT_EQ(acf.GetGameVariableInfoByName("none", &info), 0);
  for (const char* text : {"E2012091302:Not exist game-variable 'ID:2'", "E2012091303:Not exist game-variable 'Name:none'",
                           "E2012091300:Not exist game-variable 'ID:2'", "E2012091301:Not exist game-variable 'Name:none'",
                           "E2013062402:Not exist game-variable 'ID:2'",
                           "E2012092717:Not exist game-variable 'Name:none'"}) {
    EXPECT_TRUE(messages.Has(text)) << text;
  }
}

TEST(AcfFile, VersionTargetAndColumnCountDecideTheLoad) {
  struct Case {
    const char* what;
    uint32_t version;
    uint8_t target;
    uint16_t columns;
    bool loads;
    const char* message;
  };
  const Case cases[] = {
      {"oldest", 0x00046000, 0, 42, true, nullptr},
      {"older", 0x00045FFF, 0, 42, false, "E2010031601:ACF file is made by older format."},
      {"target 6", 0x01150100, 6, 42, true, nullptr},
      {"target 1", 0x01150100, 1, 42, false,
       "E2014031001:This ACF file is for 32bit environment. Cannot use the data for 32bit environment in 64bit "
       "environment."},
      {"64 columns", 0x01150100, 0, 64, true, nullptr},
      {"65 columns", 0x01150100, 0, 65, false, "E2010090700B:The number of Field exceeds the number of MAX Field."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AcfWriterDescription d = AcfSample();
    d.version = c.version;
    d.target = c.target;
    d.header_columns = c.columns;
    CriMessageCapture messages;
    Loaded f(d);
    EXPECT_EQ(f.ok, c.loads);
    EXPECT_EQ(f.acf->IsLoaded(), c.loads);
    if (c.message != nullptr) {
      EXPECT_TRUE(messages.Has(c.message));
    }
  }
  // The oldest version reads every gated table as empty.
  AcfWriterDescription d = AcfSample();
  d.version = 0x00046000;
  Loaded f(d);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(f.acf->GetNumGameVariables(), 0);
  EXPECT_EQ(f.acf->GetNumSelectors(), 0u);
  EXPECT_STREQ(f.acf->GetName(), "");
  EXPECT_EQ(f.acf->GetNumCategories(), 4u);  // not gated
}

TEST(AcfFile, DefaultBusNamesBeforeTheBusNameTable) {
  AcfWriterDescription d = AcfSample();
  d.version = 0x01090000;
  Loaded f(d);
  ASSERT_TRUE(f.ok);
  const std::pair<const char*, int32_t> cases[] = {{"MasterOut", 0}, {"BUS0", 0}, {"BUS7", 7},
                                                   {"BUS8", -1},     {"Aux", -1}, {"busy", -1}};
  for (const auto& [name, index] : cases) EXPECT_EQ(f.acf->GetBusIndex(name), index) << name;
  EXPECT_EQ(f.acf->GetInfo().bus_count, 8u);
}

TEST(AcfFile, CategoriesPerPlaybackAboveTheKitsAreRefused) {
  AcfWriterDescription d = AcfSample();
  d.categories_per_playback = 8;
  CriAtomAcfKitConfig config;
  config.categories_per_playback = 4;
  CriAtomTblAcf::SetKitConfig(&config);
  {
    CriMessageCapture messages;
    Loaded f(d);
    EXPECT_FALSE(f.ok);
    EXPECT_TRUE(messages.Has(
        "E2012112101:The number of categories per playback(8) is over specified "
        "CriAtomExConfig.categories_per_playback."));
  }
  config.categories_per_playback = 8;
  CriAtomTblAcf::SetKitConfig(&config);
  EXPECT_TRUE(Loaded(d).ok);
  CriAtomTblAcf::SetKitConfig(nullptr);
}

TEST(AcfFile, EffectsCheckTheirCodesAndParameterSizes) {
  AcfWriterDescription d = AcfSample();
  // Code 16 is the kit's effect 17, which needs 256 parameter bytes.
  d.raw_columns = {{10, EffectTable({{16, 255}, {16, 256}, {200, 4}, {1, 32}, {70, 8}, {19, 4}}, 3)}};
  Loaded f(d);
  ASSERT_TRUE(f.ok);
  AcfDspEffect effect;
  {
    CriMessageCapture messages;
    ASSERT_EQ(f.acf->GetDspEffect(0, &effect), 1);
    EXPECT_EQ(effect.effect_id, 17);
    EXPECT_EQ(effect.parameters, nullptr);
    EXPECT_TRUE(messages.Has("W2014041801:Size is not enough."));
  }
  ASSERT_EQ(f.acf->GetDspEffect(1, &effect), 1);
  EXPECT_EQ(effect.parameter_size, 256u);
  EXPECT_EQ(f.acf->GetDspEffect(2, &effect), 0);  // code 200 in a 3-column table
  ASSERT_EQ(f.acf->GetDspEffect(3, &effect), 1);
  EXPECT_EQ(effect.effect_id, 5);
  ASSERT_EQ(f.acf->GetDspEffect(4, &effect), 1);
  EXPECT_EQ(effect.effect_class, 1);
  EXPECT_EQ(effect.code, 6);
  CriMessageCapture messages;
  ASSERT_EQ(f.acf->GetDspEffect(5, &effect), 1);
  EXPECT_EQ(effect.effect_id, 0);
  EXPECT_TRUE(messages.Has("E2013040301:Invalid DSP FX ID (id=19)"));
}

TEST(AcfFile, WorkAreasAndRangesAreCheckedBeforeWriting) {
  // Cue limit lists: exactly enough room loads (and threads the nodes), one byte less is refused.
  AcfWriterDescription d = AcfSample();
  d.cue_limit_lists = 2;
  d.cue_limit_nodes = 5;
  {
    Loaded f(d);
    ASSERT_TRUE(f.ok);
    CriCueLimitArea* area = f.acf->GetCueLimitArea();
    ASSERT_EQ(area->list_count, 2u);
    EXPECT_EQ(area->Reserve(1, 3), 3u);
    EXPECT_EQ(area->lists[1].count, 3);
    EXPECT_EQ(area->Reserve(0, 9), 2u);
    EXPECT_EQ(area->free_nodes, nullptr);
    EXPECT_EQ(area->Reserve(4, 1), 0u);
  }
  {
    // Room for the lists whatever the block's alignment: loads.
    AcfWriterDescription roomy = d;
    roomy.raw_columns = {{22, Bytes(8 + 2 * 2 * sizeof(CriCueLimitList) + 5 * sizeof(CriCueLimitNode), 0)}};
    EXPECT_TRUE(Loaded(roomy).ok);
  }
  {
    // Too small for the lists: nothing is written there and the file has no cue limits.
    AcfWriterDescription tiny = d;
    tiny.raw_columns = {{22, Bytes(16, 0xEE)}};
    Loaded f(tiny);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.acf->GetCueLimitArea()->list_count, 0u);
    EXPECT_EQ(f.acf->GetCueLimitArea()->Reserve(0, 1), 0u);
    EXPECT_EQ(f.bytes, WriteAcf(tiny));
  }
  {
    // A cue limit area laid over another table (the voice limit groups): the
    // lists are not written there, and the file has no cue limits.
    Bytes bytes = WriteAcf(d);
    AliasBlock(&bytes, 22, 6);
    const Bytes before = bytes;
    CriAtomTblAcf acf;
    ASSERT_TRUE(acf.Load(bytes.data(), bytes.size()));
    EXPECT_EQ(acf.GetCueLimitArea()->list_count, 0u);
    EXPECT_EQ(bytes, before);
  }
  // A voice limit work area too small for the limits is left alone.
  {
    AcfWriterDescription small = AcfSample();
    UtfWriter work("voice_limit_work");
    work.AddColumn(nullptr, kUtfVLData);
    work.SetData(work.AddRow(), 0, Bytes(11, 0xEE));
    Bytes table;
    ASSERT_TRUE(work.Build(&table));
    small.raw_columns = {{7, table}};
    Loaded f(small);
    ASSERT_TRUE(f.ok);
    const Bytes before = f.bytes;
    EXPECT_EQ(f.acf->GetVoiceLimits(), nullptr);
    EXPECT_EQ(before, f.bytes);
  }
  // A DSP work area smaller than the buses' blocks: no place, nothing copied.
  {
    AcfWriterDescription small = AcfSample();
    small.raw_columns = {{29, Bytes(24, 0)}};  // room for bus 0 only (after aligning)
    Loaded f(small);
    ASSERT_TRUE(f.ok);
    const float block[4] = {1, 2, 3, 4};
    EXPECT_EQ(f.acf->WriteDspValues(AcfDspValueKind::kBus, 2, block, sizeof(block)), 0u);
    EXPECT_EQ(f.acf->WriteDspValues(AcfDspValueKind::kSend, 0, block, sizeof(block)), 0u);
  }
}

TEST(AcfFile, RowRangesPastTheirTablesAreRefused) {
  // A selector whose labels run past the label table, and a DSP setting whose
  // buses run past the bus table.
  AcfWriterDescription d = AcfSample();
  UtfWriter selectors("selectors");
  selectors.AddColumn(nullptr, kUtfString);
  selectors.AddColumn(nullptr, kUtfUint16);
  selectors.AddColumn(nullptr, kUtfUint16);
  uint32_t row = selectors.AddRow();
  selectors.SetText(row, 0, "broken");
  selectors.SetUint(row, 1, 4);
  selectors.SetUint(row, 2, 3);
  UtfWriter settings("dsp_settings");
  settings.AddColumn(nullptr, kUtfString);
  settings.AddColumn(nullptr, kUtfUint16);
  settings.AddColumn(nullptr, kUtfUint8);
  row = settings.AddRow();
  settings.SetText(row, 0, "wide");
  settings.SetUint(row, 1, 2);
  settings.SetUint(row, 2, 2);
  Bytes selector_bytes;
  Bytes setting_bytes;
  ASSERT_TRUE(selectors.Build(&selector_bytes));
  ASSERT_TRUE(settings.Build(&setting_bytes));
  d.raw_columns = {{34, selector_bytes}, {8, setting_bytes}};
  Loaded f(d);
  ASSERT_TRUE(f.ok);
  uint16_t first;
  EXPECT_EQ(f.acf->GetNumSelectorLabels(0, &first), 0);
  CriMessageCapture messages;
  EXPECT_EQ(f.acf->GetSelectorLabel("broken", "rain"), kAcfNone);
  AcfDspSetting setting;
  EXPECT_EQ(f.acf->GetDspSetting("wide", &setting), 0);
}

TEST(AcfFile, TablesClaimingMoreRowsThanBytesAreRefused) {
  // Constant columns take no room in a row: such a table could claim any number
  // of rows, which the linear lookups would then walk.
  UtfWriter names("category_names");
  names.AddColumn(nullptr, kUtfString, UtfStorage::kConstant);
  names.AddColumn(nullptr, kUtfUint16, UtfStorage::kConstant);
  names.SetConstant(0, UtfCell::Text("voice"));
  names.SetConstant(1, UtfCell::Uint(0));
  for (int i = 0; i < 5000; ++i) names.AddRow();
  Bytes table;
  ASSERT_TRUE(names.Build(&table));
  ASSERT_LT(table.size(), 5000u);
  AcfWriterDescription d = AcfSample();
  d.raw_columns = {{18, table}};
  CriMessageCapture messages;
  const Loaded refused(d);
  EXPECT_FALSE(refused.ok);
  // The kit says nothing of it: the load says why.
  EXPECT_TRUE(messages.texts().empty());
  EXPECT_STREQ(refused.acf->GetLoadFault(), "the table in header column 18 is not one the reader takes");
}

// A file cut inside its header table is refused with its reason, and a file
// that loads has none.
TEST(AcfFile, ARefusedLoadSaysWhy) {
  Bytes cut = WriteAcf(AcfSample());
  cut.resize(40);
  CriAtomTblAcf acf;
  EXPECT_FALSE(acf.Load(cut.data(), cut.size()));
  EXPECT_STREQ(acf.GetLoadFault(), "its header is not an \"@UTF\" table the reader takes");
  Loaded whole(AcfSample());
  ASSERT_TRUE(whole.ok);
  EXPECT_STREQ(whole.acf->GetLoadFault(), "");
}

TEST(AcfFile, RegistrationHoldsOneFile) {
  const Bytes image = WriteAcf(AcfSample());
  Bytes first = image;
  Bytes second = image;
  ASSERT_EQ(CriAtomTblAcf::Registered(), nullptr);
  ASSERT_TRUE(CriAtomTblAcf::Register(first.data(), first.size()));
  CriAtomTblAcf* acf = CriAtomTblAcf::Registered();
  ASSERT_NE(acf, nullptr);
  EXPECT_EQ(acf->GetCategoryIndexById(40), 3);
  {
    CriMessageCapture messages;
    EXPECT_FALSE(CriAtomTblAcf::Register(second.data(), second.size()));
    EXPECT_TRUE(messages.Has("E2010012602:ACF File is already set."));
  }
  acf->AddUse();
  {
    CriMessageCapture messages;
    CriAtomTblAcf::Unregister();
    EXPECT_TRUE(messages.Has("W2010012605:This config binary is still used."));
  }
  acf->ReleaseUse();
  EXPECT_EQ(CriAtomTblAcf::Registered(), nullptr);
  {
    CriMessageCapture messages;
    EXPECT_EQ(acf->GetCategoryIndexById(40), kAcfNone);
    EXPECT_EQ(acf->GetGlobalAisacIndex("fade"), kAcfNone);
    EXPECT_EQ(acf->GetVoiceLimitGroupIndex("voices"), kAcfNone);
    EXPECT_TRUE(messages.Has("W2010110104:ACF file is not registered."));
    EXPECT_TRUE(messages.Has("W2010110103:ACF file is not registered."));
    EXPECT_TRUE(messages.Has("W2010110101:ACF file is not registered."));
  }
  Bytes broken = image;
  broken.resize(40);
  {
    CriMessageCapture messages;
    EXPECT_FALSE(CriAtomTblAcf::Register(broken.data(), broken.size()));
    EXPECT_EQ(CriAtomTblAcf::Registered(), nullptr);
  }
  int32_t result = 0;
  EXPECT_EQ(CriAtomTblAcf::GetVersion(second.data(), second.size(), &result), 0x01150100);
  EXPECT_EQ(result, 1);
  CriMessageCapture messages;
  EXPECT_EQ(CriAtomTblAcf::GetVersion(broken.data(), broken.size(), &result), -1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(CriAtomTblAcf::GetVersion(nullptr, 4, &result), -1);
  EXPECT_TRUE(messages.Has("E2015080501:Invalid parameter."));

  CriAtomTblAcf::SetKitInitialized(true);
  CriAtomTblAcf own;
  EXPECT_FALSE(CriAtomTblAcf::Attach(&own));
  EXPECT_TRUE(messages.Has("E2015042310:Initialize the library after calling this function."));
  CriAtomTblAcf::SetKitInitialized(false);
  ASSERT_TRUE(CriAtomTblAcf::Attach(&own));
  ASSERT_TRUE(CriAtomTblAcf::Register(first.data(), first.size()));
  EXPECT_EQ(CriAtomTblAcf::Registered(), &own);
  CriAtomTblAcf::Unregister();
  CriAtomTblAcf::Attach(nullptr);
}

TEST(AcfFile, FoldedControlIds) {
  const std::pair<uint16_t, uint16_t> cases[] = {{5, 5},          {9999, 9999},  {10000, 1000},
                                                 {19999, 10999},  {20005, 2005}, {30005, 3005},
                                                 {32767, 32767 - 27000}, {0x8000 | 10005, 0x8000 | 1005}};
  for (const auto& [folded, id] : cases) EXPECT_EQ(CriAtomUnfoldControlId(folded), id) << folded;
}

}  // namespace

}  // namespace acf_file_test
