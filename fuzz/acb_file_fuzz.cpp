// Loads arbitrary bytes as a cue sheet and exercises it the way the sound
// library does: every lookup and information query of each cue, cue starts
// through every selection rule (with a fixed random source), block
// transitions, graphs and cue limits. The bytes are an exact-size writable
// copy, so any access outside them is caught. A sheet the reader loads
// unpacks with its layout and packs back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formats/acb_cue_expansion.h"
#include "formats/acb_cue_sheet.h"
#include "formats/cri_error.h"
#include "writers/acb_layout.h"
#include "fuzz_layout_folder.h"

namespace {

void Quiet(CriErrorSeverity, const char*, void*) {}

volatile uint64_t g_sink;

int32_t Draw(void* user, int32_t low, int32_t high) {
  uint32_t& state = *static_cast<uint32_t*>(user);
  state = state * 1103515245u + 12345u;
  return low + static_cast<int32_t>((state >> 8) % (static_cast<uint32_t>(high - low) + 1u));
}

void Exercise(CriAtomTblCsb* sheet, AcbExpansion* out) {
  uint64_t sum = static_cast<uint64_t>(sheet->GetNumCues());
  uint32_t random_state = 1;
  AcbSelectorSetting selectors[] = {{"", ""}};
  AcbPlaybackState pb;
  pb.random = CriAtomRandomSource{&Draw, &random_state};
  pb.selectors = selectors;
  pb.selector_count = 1;
  const uint32_t cues = sheet->GetTables().cue.rows() < 48 ? sheet->GetTables().cue.rows() : 48;
  for (uint32_t i = 0; i <= cues; ++i) {
    const int32_t index = static_cast<int32_t>(i);
    const int32_t id = sheet->GetCueIdByIndex(index);
    sum += sheet->GetCueIndexFromId(id);
    if (const char* name = sheet->GetCueNameByIndex(index)) sum += sheet->GetCueIndexFromName(name);
    sum += sheet->GetCueLengthByIndex(index);
    CriAtomCueInfo info;
    if (sheet->GetCueInfo(index, &info)) sum += static_cast<uint64_t>(info.limit_count);
    CriAtomWaveformInfo wave;
    if (sheet->GetWaveformInfoByIndex(index, &wave)) sum += wave.num_samples + wave.extension_size;
    CriAtomCueAisacMap map;
    if (sheet->GetCueAisacControlMap(index, &map) && map.length > 0) sum += map.bytes[map.length - 1];
    sum += static_cast<uint64_t>(sheet->GetLimitHolders(index));
    sum += static_cast<uint64_t>(sheet->GetBlockIndexByName(index, ""));
    CriAtomTblCsb::FactorRecord factors[3];
    sheet->GetParameterFactorsByIndex(index, factors);
    for (int start = 0; start < 3; ++start) {
      pb.playback_id = i * 3 + static_cast<uint64_t>(start) + 1;
      pb.time_value_ms = start * 700;
      pb.clock_ms = static_cast<uint64_t>(start) * 900;
      pb.block_index = start - 1;
      AcbExpandCue(sheet, index, pb, out);
      sum += static_cast<uint64_t>(out->voice_count + out->event_track_count);
      sheet->ReleaseLimitNodes(pb.playback_id);
    }
    sum += static_cast<uint64_t>(AcbNextBlock(sheet, index, 0, -1, pb.random));
    sheet->ResetPlaybackPosition(index);
  }
  const uint32_t graphs = sheet->GetTables().graph.rows() < 16 ? sheet->GetTables().graph.rows() : 16;
  for (uint32_t g = 0; g < graphs; ++g) {
    float y = 0.0f;
    for (float x : {-1.0f, 0.0f, 0.5f, 0.5f, 2.0f}) {
      const uint16_t kind = sheet->GetTables().graph.view.GetUint16(g, 0);
      if (sheet->EvaluateGraph(g, x, kind, &y)) sum += static_cast<uint64_t>(y == y);
    }
  }
  for (uint16_t slot = 0; slot < 4; ++slot) {
    uint32_t size = 0;
    if (sheet->GetStreamWaveBankHeader(slot, &size) != nullptr) sum += size;
    if (const char* name = sheet->GetStreamSlotName(slot)) sum += sheet->FindStreamSlot(name);
  }
  g_sink = sum;
}

void CheckRoundTrip(const uint8_t* data, size_t size) {
  std::vector<AcbLayoutFile> files;
  std::string layout;
  std::string error;
  if (!AcbUnpackWithLayout(data, size, &files, &layout, &error)) return;
  const FuzzLayoutFolder folder(files);
  const SpanFileReader read = folder.Reader();
  std::vector<uint8_t> again;
  if (!AcbPackWithLayout(layout, read, &again, &error)) std::abort();
  if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CriErrorSetCallback(Quiet, nullptr);
  static std::unique_ptr<AcbExpansion> out(new AcbExpansion);
  for (bool without_stream : {false, true}) {
    std::vector<uint8_t> bytes(data, data + size);
    CriAtomTblCsb sheet;
    if (sheet.Load(bytes.data(), bytes.size(), without_stream) == 1) Exercise(&sheet, out.get());
  }
  CheckRoundTrip(data, size);
  return 0;
}
