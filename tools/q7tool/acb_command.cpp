// q7tool acb build | list | render: cue sheets. "build" writes a cue sheet (and
// its stream bank beside it) from a text description; "list" loads one through
// the game's cue sheet reader and shows each cue with the waveforms it reaches.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/acb_cue_sheet.h"
#include "formats/acf_file.h"
#include "formats/hca_header.h"
#include "formats/utf_table.h"
#include "writers/acb_writer.h"
#include "tool_common.h"
#include "kernel/byte_order.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// OUT.acb -> OUT.awb (any other name gets ".awb" added).
std::string BankPath(const std::string& acb) {
  if (acb.size() > 4 && acb.compare(acb.size() - 4, 4, ".acb") == 0) return acb.substr(0, acb.size() - 4) + ".awb";
  return acb + ".awb";
}

// Loads each wave's file and takes what the description leaves out from its HCA header.
bool LoadWaves(const std::string& folder, AcbWriterSheet* sheet, std::string* error) {
  for (AcbWriterWaveform& wave : sheet->waveforms) {
    const std::string path = !wave.file.empty() && wave.file[0] == '/' ? wave.file : folder + wave.file;
    std::string reason;
    if (!ToolReadFile(path, &wave.data, &reason)) {
      *error = "line " + std::to_string(wave.line) + ": " + reason;
      return false;
    }
    if (wave.channels != 0 && wave.sampling_rate != 0 && wave.sample_count_given) continue;
    HcaHeader header;
    if (HcaHeader::Parse(wave.data.data(), wave.data.size(), &header) != 0) {
      *error = "line " + std::to_string(wave.line) + ": " + wave.file +
               " is not an HCA stream (give channels=, rate= and samples=)";
      return false;
    }
    if (header.sample_rate > 0xFFFF || header.channels > 0xFF) {
      *error = "line " + std::to_string(wave.line) + ": " + wave.file + ": rate or channels beyond a cue sheet's fields";
      return false;
    }
    if (wave.channels == 0) wave.channels = static_cast<uint8_t>(header.channels);
    if (wave.sampling_rate == 0) wave.sampling_rate = static_cast<uint16_t>(header.sample_rate);
    if (!wave.sample_count_given) {
      const int64_t samples = int64_t{header.block_count} * 1024 - header.start_drop - header.end_drop;
      wave.sample_count = samples > 0 ? static_cast<uint32_t>(samples) : 0;
    }
  }
  return true;
}

int Build(int argc, char** argv) {
  if (argc != 2) return ToolUsageError("acb", "build");
  Bytes text;
  std::string error;
  if (!ToolReadFile(argv[0], &text, &error)) return ToolError("acb build: %s", error.c_str());
  AcbWriterSheet sheet;
  if (!AcbParseDescription(std::string(text.begin(), text.end()), &sheet, &error)) {
    return ToolError("acb build: %s: %s", argv[0], error.c_str());
  }
  if (!LoadWaves(Folder(argv[0]), &sheet, &error)) return ToolError("acb build: %s: %s", argv[0], error.c_str());
  if (!sheet.acf_file.empty()) {
    // The settings file is loaded as the game loads it, for the hash it carries.
    const std::string path = sheet.acf_file[0] == '/' ? sheet.acf_file : Folder(argv[0]) + sheet.acf_file;
    Bytes settings;
    if (!ToolReadFile(path, &settings, &error)) return ToolError("acb build: %s", error.c_str());
    CriAtomTblAcf acf;
    if (!acf.Load(settings.data(), settings.size())) {
      return ToolError("acb build: %s: not a readable settings file: %s", path.c_str(),
                       ToolRefusalReason(acf.GetLoadFault(), "refused").c_str());
    }
    if (acf.GetHash() == nullptr) return ToolError("acb build: %s: a settings file without its hash", path.c_str());
    std::memcpy(sheet.acf_hash.data(), acf.GetHash(), sheet.acf_hash.size());
  }
  Bytes acb;
  Bytes awb;
  if (!AcbWrite(sheet, &acb, &awb, &error)) return ToolError("acb build: %s", error.c_str());
  if (!ToolWriteFile(argv[1], acb.data(), acb.size(), &error)) return ToolError("acb build: %s", error.c_str());
  if (!awb.empty() && !ToolWriteFile(BankPath(argv[1]), awb.data(), awb.size(), &error)) {
    return ToolError("acb build: %s", error.c_str());
  }
  return 0;
}

// --- list: the structure from the tables themselves ---------------------------

using View = IndexedUtfTableView;

struct Sheet {
  View cues, synths, sequences, tracks, commands, waveforms;
};

const char* RuleName(uint32_t rule) {
  static const char* const kNames[] = {"polyphonic",     "sequential",     "shuffle",          "random",
                                       "random_no_repeat", "switch_by_time", "combo_sequential", "switch",
                                       "track_transition"};
  return rule < 9 ? kNames[rule] : "?";
}

void AddWaveform(const Sheet& s, uint32_t row, std::vector<std::string>* out) {
  if (row >= s.waveforms.Rows()) return;
  const IndexedUtfTable& w = s.waveforms.table;
  const uint8_t storage = w.GetUint8(row, 2);
  const uint32_t id = storage == 1 && w.column_count >= 10 ? w.GetUint16(row, 9) : w.GetUint16(row, 0);
  out->push_back(std::to_string(id) + (storage == 0 ? ":memory" : storage == 1 ? ":stream" : ":both"));
}

// Every waveform a reference reaches, in order (bounded: a damaged sheet may loop).
void Reach(const Sheet& s, uint32_t kind, uint32_t row, int depth, std::vector<std::string>* out) {
  if (depth > 8) return;
  if (kind == 1) {
    AddWaveform(s, row, out);
  } else if (kind == 2 && row < s.synths.Rows()) {
    uint32_t size = 0;
    const uint8_t* refs = s.synths.table.GetData(row, 3, &size);
    uint32_t count = size / 4;
    if (s.synths.table.GetUint8(row, 0) == 2) count /= 2;
    for (uint32_t i = 0; i < count; ++i) Reach(s, ReadBe16(refs + 4 * i), ReadBe16(refs + 4 * i + 2), depth + 1, out);
  } else if (kind == 3 && row < s.sequences.Rows()) {
    uint32_t size = 0;
    const uint8_t* list = s.sequences.table.GetData(row, 2, &size);
    const uint32_t count = std::min<uint32_t>(s.sequences.table.GetUint16(row, 1), size / 2);
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t track = ReadBe16(list + 2 * i);
      const int32_t command_row = track < s.tracks.Rows() ? s.tracks.table.GetIndex(track, 0) : -1;
      if (command_row < 0 || static_cast<uint32_t>(command_row) >= s.commands.Rows()) continue;
      uint32_t length = 0;
      const uint8_t* commands = s.commands.table.GetData(static_cast<uint32_t>(command_row), 0, &length);
      AcbCommandReader reader(commands, length);
      struct AcbCommand command;  // "struct": the tool has a function of that name
      while (reader.Next(&command) && command.code != 4000) {
        if ((command.code == 2000 || command.code == 2003) && command.length >= 4) {
          Reach(s, ReadBe16(command.payload), ReadBe16(command.payload + 2), depth + 1, out);
        }
      }
    }
  }
}

int List(int argc, char** argv) {
  if (argc != 1) return ToolUsageError("acb", "list");
  Bytes bytes;
  std::string error;
  if (!ToolReadGameFile(argv[0], &bytes, &error)) return ToolError("acb list: %s", error.c_str());
  // The game's reader decides whether the sheet loads at all.
  CriAtomTblCsb csb;
  if (csb.Load(bytes.data(), bytes.size(), false) != 1) {
    return ToolError("acb list: %s: not a readable cue sheet: %s", argv[0],
                     ToolRefusalReason(csb.GetLoadFault(), "refused").c_str());
  }
  const IndexedUtfTableView header_view(bytes.data(), bytes.size());
  const IndexedUtfTable& header = header_view.table;
  Sheet s;
  s.cues.BindNested(header, 7);
  s.waveforms.BindNested(header, 9);
  s.synths.BindNested(header, 14);
  s.commands.BindNested(header, 15);
  s.tracks.BindNested(header, 16);
  s.sequences.BindNested(header, 17);
  std::string text;
  char line[256];
  const char* name = header.column_count > 34 ? header.GetString(0, 34) : nullptr;
  std::snprintf(line, sizeof(line), "cue sheet %s: %d cues, version 0x%08x\n", name != nullptr ? name : "",
                csb.GetNumCues(), header.GetUint32(0, 2));
  text += line;
  text += "ID NAME LENGTH KIND WAVEFORMS\n";
  for (int32_t index = 0; index < csb.GetNumCues(); ++index) {
    const uint32_t kind = s.cues.table.GetUint8(static_cast<uint32_t>(index), 1);
    const uint32_t row = s.cues.table.GetUint16(static_cast<uint32_t>(index), 2);
    std::string kind_name;
    switch (kind) {
      case 1:
        kind_name = "waveform";
        break;
      case 2:
        kind_name = std::string("synth/") + RuleName(row < s.synths.Rows() ? s.synths.table.GetUint8(row, 0) : 99);
        break;
      case 3:
        kind_name =
            std::string("sequence/") + RuleName(row < s.sequences.Rows() ? s.sequences.table.GetUint8(row, 11) : 99);
        break;
      case 5:
        kind_name = "link";
        break;
      case 8:
        kind_name = "blocks";
        break;
      default:
        kind_name = "kind" + std::to_string(kind);
        break;
    }
    std::vector<std::string> waves;
    Reach(s, kind, row, 0, &waves);
    std::string joined;
    for (const std::string& wave : waves) joined += (joined.empty() ? "" : ",") + wave;
    const char* cue_name = csb.GetCueNameByIndex(index);
    const uint32_t length = csb.GetCueLengthByIndex(index);
    const std::string length_text = length == 0xFFFFFFFF ? "endless" : std::to_string(length);
    std::snprintf(line, sizeof(line), "%d %s %s %s %s\n", csb.GetCueIdByIndex(index),
                  cue_name != nullptr ? cue_name : "-", length_text.c_str(), kind_name.c_str(),
                  joined.empty() ? "-" : joined.c_str());
    text += line;
  }
  csb.Release();
  return ToolPrint(text, "acb list");
}

}  // namespace

int AcbBuildCommand(int argc, char** argv) {
  ToolCaptureKitMessages();
  return Build(argc - 1, argv + 1);
}

int AcbListCommand(int argc, char** argv) {
  ToolCaptureKitMessages();
  return List(argc - 1, argv + 1);
}
