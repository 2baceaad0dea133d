// q7tool check DATA_DIR: reads every file of a data directory the way the game
// does and names those it would refuse. Each partition archive (*.cpk) is
// mounted through the game's mount sequence and every entry read (expanded from
// the archive's compression, then from "$CMP" like the file server does);
// packages are opened and every entry in them taken out as the package index
// does; resource containers, data tables, text tables, story scripts, sound
// settings, cue sheets, wave banks, HCA streams and music visualiser files are
// parsed by the game's readers (the story's record tables, which are ".dat"
// files of fixed-size records, by their record size). Loose files of those
// kinds in DATA_DIR are checked too.
//
// Output: one line per failing file, "NAME: reason", where NAME is the archive,
// then ':' and the entry's path, then '/' and the path inside each package
// ("partition_common.cpk:chara/a.ktc/b.srd"); then "checked N files, M failed".
// Exit status 1 when any file failed.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "formats/acb_cue_sheet.h"
#include "formats/climax_data.h"
#include "formats/debate_file.h"
#include "formats/acf_file.h"
#include "formats/awb_bank.h"
#include "formats/hca_decoder.h"
#include "formats/hca_header.h"
#include "formats/vis_file.h"
#include "script_vm/wrd_script_file.h"
#include "tables/data_table.h"
#include "tables/stx_table.h"
#include "check_table_columns.h"
#include "tool_archive_file.h"
#include "tool_common.h"
#include "tool_partition_table.h"
#include "writers/ktc_writer.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;
// Another file of the same container (archive, package or folder) by its path there.
using Sibling = std::function<bool(const std::string& path, Bytes* out, std::string* error)>;

// Packages inside packages inside ...: a damaged file may nest without end.
constexpr int kMaxNesting = 8;

std::string Extension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}

bool IsCheckedKind(const std::string& path) {
  static const char* const kKinds[] = {".ktc", ".srd", ".dat", ".stx", ".wrd", ".acb", ".awb", ".acf", ".hca", ".vis"};
  const std::string ext = Extension(path);
  return std::any_of(std::begin(kKinds), std::end(kKinds), [&](const char* kind) { return ext == kind; });
}

// The story's tables of fixed-size records (in the wrd_data packages, and the
// maps' medals in the resident package), which
// share the ".dat" extension with the data tables: their record size, 0 for
// any other name.
int32_t StoryRecordSize(const std::string& path) {
  struct Table {
    const char* name;
    int32_t record_size;
  };
  static constexpr Table kTables[] = {{"chareffectanim.dat", 48},  {"mapjump_data.dat", 12},
                                      {"grimbaulz_anim.dat", 180}, {"mpf_setting.dat", 39 * 2},
                                      {"mpf_map.dat", 5 * 2},      {"mpf_cursol.dat", 20 * 2},
                                      {"map_reaction_medal.dat", 16}};
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (const Table& table : kTables) {
    if (name == table.name) return table.record_size;
  }
  return 0;
}

// The closing-argument comic's data: the files of "wrd_data/climax_data.ktc"
// (`name` is the report's name, which carries the package's path).
bool IsClimaxData(const std::string& name) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("wrd_data/climax_data.ktc/") != std::string::npos;
}

// A debate file: a ".dat" of a "wrd_data/" package whose name gives its kind.
DebateKind DebateDataKind(const std::string& name) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower.find("wrd_data/") == std::string::npos || lower.find(".ktc/") == std::string::npos) return DebateKind::kUnknown;
  return DebateKindFromEntryName(name.c_str());
}

std::string KitReason(const char* what) {
  const std::string kit = ToolLastKitMessage();
  return kit.empty() ? what : std::string(what) + " (" + kit + ")";
}

bool CheckHca(const Bytes& stream, std::string* error) {
  HcaHeader header;
  const int32_t parsed = HcaHeader::Parse(stream.data(), stream.size(), &header);
  if (parsed != kHcaHeaderOk) {
    *error = "HCA stream: damaged header (result " + std::to_string(parsed) + ")";
    return false;
  }
  const int64_t blocks_end = int64_t(header.header_size) + int64_t(header.block_count) * header.block_size;
  if (blocks_end > int64_t(stream.size())) {
    *error = "HCA stream: cut short (blocks end at " + std::to_string(blocks_end) + ", the file at " +
             std::to_string(stream.size()) + ")";
    return false;
  }
  if (header.cipher_type != 0) return true;  // a key of the game's would be needed to go further
  // Every block through the decoder; no samples are kept.
  HcaDecoder::InitializeLibrary();
  Bytes work(size_t(HcaDecoder::WorkSize(header.channels, false, header.block_size)));
  HcaDecoder* decoder = nullptr;
  int32_t result = HcaDecoder::Create(header.channels, false, work.data(), int32_t(work.size()), &decoder);
  if (result == kHcaOk) {
    int32_t consumed = 0;
    result = decoder->DecodeHeader(stream.data(), int32_t(header.header_size), nullptr, 0, &consumed);
    if (result == kHcaOk) decoder->SetRange(header.start_drop, header.SampleCount());
    std::vector<float> planes(size_t(header.channels) * kHcaSamplesPerSubframe);
    std::vector<float*> outputs(size_t(header.channels));
    for (int32_t c = 0; c < header.channels; ++c) outputs[size_t(c)] = planes.data() + c * kHcaSamplesPerSubframe;
    int64_t offset = header.header_size;
    for (int64_t block = 0; result == kHcaOk && !decoder->IsFinished();) {
      if (decoder->NeedsBlock()) {
        if (block >= header.block_count) break;
        result = decoder->SetBlock(stream.data() + offset, header.block_size, nullptr, 0, &consumed);
        if (result != kHcaOk) {
          *error = "HCA stream: block " + std::to_string(block) + " is damaged";
          break;
        }
        offset += header.block_size;
        ++block;
      }
      int32_t written = 0;
      if (result == kHcaOk)
        result = decoder->DecodeFloat(outputs.data(), header.channels, kHcaSamplesPerSubframe, &written);
    }
    decoder->Destroy();
  }
  HcaDecoder::FinalizeLibrary();
  if (result != kHcaOk && error->empty()) *error = "HCA stream: does not decode (result " + std::to_string(result) + ")";
  return result == kHcaOk;
}

bool CheckAwb(Bytes bank, std::string* error) {
  AwbHandle* handle = AwbHandle::CreateOnMemory(bank.data(), int64_t(bank.size()), nullptr, 0);
  if (handle == nullptr || handle->GetTocStatus() != kAwbStatusComplete) {
    if (handle != nullptr) AwbHandle::Destroy(handle);
    *error = "wave bank: " + KitReason("not readable");
    return false;
  }
  bool ok = true;
  const int32_t count = handle->GetNumWaveforms();
  for (int32_t i = 0; i < count && ok; ++i) {
    const int32_t id = handle->GetWaveformId(uint32_t(i));
    AwbWaveformInfo info{};
    if (id < 0 || handle->GetWaveformInfo(uint32_t(id), &info) != 1 || info.position + info.size > bank.size()) {
      *error = "wave bank: waveform " + std::to_string(i) + " lies outside the bank";
      ok = false;
    }
  }
  AwbHandle::Destroy(handle);
  return ok;
}

class Checker {
 public:
  int checked = 0;
  int failed = 0;

  void Fail(const std::string& name, const std::string& reason) {
    ++failed;
    std::printf("%s: %s\n", name.c_str(), reason.c_str());
  }

  // One file's bytes as the game hands them to its reader. `path` is its path in
  // its container (for siblings and its kind), `name` what the report calls it.
  void Content(const std::string& name, const std::string& path, Bytes& bytes, const Sibling& sibling, int depth) {
    ++checked;
    ToolClearKitMessage();
    std::string error;
    const std::string ext = Extension(path);
    bool ok = true;
    if (ext == ".ktc") {
      Package(name, path, bytes, sibling, depth);
      return;
    } else if (ext == ".srd") {
      Bytes srdi, srdv;
      std::string ignored;
      const bool has_i = sibling(path + "i", &srdi, &ignored);
      const bool has_v = sibling(path + "v", &srdv, &ignored);
      ok = ToolCheckResourceContainer(bytes.data(), bytes.size(), has_i ? srdi.data() : nullptr, srdi.size(),
                                      has_v ? srdv.data() : nullptr, srdv.size(), &error);
    } else if (ext == ".dat" && IsClimaxData(name)) {
      ClimaxData data;
      char reason[160] = {};
      ok = ReadClimaxData(bytes.data(), bytes.size(), &data, reason, sizeof(reason));
      if (!ok) error = std::string("comic data: ") + reason;
    } else if (ext == ".dat" && DebateDataKind(name) != DebateKind::kUnknown) {
      DebateFileInfo info;
      char reason[200] = {};
      ok = ReadDebateFile(DebateDataKind(name), bytes.data(), bytes.size(), &info, reason, sizeof(reason));
      if (!ok) error = std::string("debate data: ") + reason;
    } else if (ext == ".dat" && StoryRecordSize(path) != 0) {
      const size_t record = static_cast<size_t>(StoryRecordSize(path));
      ok = !bytes.empty() && bytes.size() % record == 0;
      if (!ok) error = "record table: " + std::to_string(bytes.size()) + " bytes, records of " + std::to_string(record);
    } else if (ext == ".wrd") {
      WrdScriptFile script;
      ok = script.Open(bytes.data(), bytes.size(), &error);
      if (!ok) error = "story script: " + error;
    } else if (std::vector<std::pair<std::string, std::string>> failures;
               ext == ".dat" && CheckClassTableColumns(name, path, bytes, sibling, &failures)) {
      // Tables read by a class of the game: held against its columns.
      for (const auto& [table, reason] : failures) Fail(table, reason);
    } else if (ext == ".dat") {
      DataTable table;
      ok = table.Parse(bytes.data(), bytes.size());
      if (!ok) error = "data table: not readable";
    } else if (ext == ".stx" && bytes.size() >= 4 && std::memcmp(bytes.data(), "$CFH", 4) == 0) {
      // A font file: a texture item with its font block; the atlas is the ".srdv" of the same name.
      Bytes srdv;
      std::string ignored;
      if (!sibling(path.substr(0, path.size() - 4) + ".srdv", &srdv, &ignored)) srdv.clear();
      ok = ToolCheckFontFile(bytes, srdv, &error);
      if (!ok) error = "font file: " + error;
    } else if (ext == ".stx") {
      const char* reason = nullptr;
      ok = StxTable::Validate(bytes.data(), bytes.size(), &reason);
      if (!ok) error = std::string("text table: ") + (reason != nullptr ? reason : "not readable");
    } else if (ext == ".acf") {
      CriAtomTblAcf acf;
      ok = acf.Load(bytes.data(), bytes.size());
      if (!ok) error = "sound settings: not readable: " + ToolRefusalReason(acf.GetLoadFault(), "refused");
    } else if (ext == ".acb") {
      CriAtomTblCsb csb;
      ok = csb.Load(bytes.data(), bytes.size(), false) == 1;
      if (ok) csb.Release();
      if (!ok) error = "cue sheet: not readable: " + ToolRefusalReason(csb.GetLoadFault(), "refused");
    } else if (ext == ".awb") {
      ok = CheckAwb(bytes, &error);
    } else if (ext == ".hca") {
      ok = CheckHca(bytes, &error);
    } else if (ext == ".vis") {
      char reason[160] = {};
      ok = VisCheckFile(bytes.data(), bytes.size(), reason, sizeof(reason));
      if (!ok) error = std::string("visualiser: ") + reason;
    }
    if (!ok) Fail(name, error);
  }

 private:
  void Package(const std::string& name, const std::string& path, Bytes& image, const Sibling& sibling, int depth) {
    KtcNode root;
    std::string error;
    if (depth >= kMaxNesting) return Fail(name, "package: nested too deep");
    if (!KtcRead(image.data(), image.size(), &root, nullptr, &error)) return Fail(name, "package: " + error);
    // Entries by their path in the package, for the companions of resource containers.
    std::map<std::string, const KtcNode*> entries;
    Index(root, "", &entries);
    const ToolPackageFileReader separate = [&](const std::string& file, Bytes* out, std::string* reason) {
      return sibling(path + file, out, reason);
    };
    const Sibling inside = [&](const std::string& entry, Bytes* out, std::string* reason) {
      const auto found = entries.find(entry);
      if (found == entries.end()) return false;
      return ToolPackageEntryBytes(*found->second, separate, out, reason);
    };
    for (const auto& [entry, node] : entries) {
      Bytes bytes;
      if (!ToolPackageEntryBytes(*node, separate, &bytes, &error)) {
        ++checked;
        Fail(name + "/" + entry, "package entry: " + error);
        continue;
      }
      Content(name + "/" + entry, entry, bytes, inside, depth + 1);
    }
  }

  static void Index(const KtcNode& node, const std::string& prefix, std::map<std::string, const KtcNode*>* out) {
    for (const KtcNode& child : node.children) {
      const std::string path = prefix.empty() ? child.name : prefix + "/" + child.name;
      if (child.directory) {
        Index(child, path, out);
      } else {
        out->emplace(path, &child);
      }
    }
  }
};

void CheckArchive(Checker* checker, const fs::path& path, const std::string& label) {
  ++checker->checked;
  ToolClearKitMessage();
  ToolArchiveFile archive;
  std::string error;
  if (!archive.Open(path.string(), nullptr, &error)) {
    // The error names the path already; the report names the archive as given.
    const std::string prefix = path.string() + ": ";
    return checker->Fail(label, error.compare(0, prefix.size(), prefix) == 0 ? error.substr(prefix.size()) : error);
  }
  const CpkAnalyzer& analyzer = archive.analyzer();
  std::map<std::string, CpkFileInfo> entries;
  for (uint32_t n = 0; n < analyzer.GetEntryCount(); ++n) {
    CpkFileInfo info;
    if (analyzer.GetEntry(n, &info) != 1) {
      return checker->Fail(label, "entry " + std::to_string(n) + " is damaged (" + ToolLastKitMessage() + ")");
    }
    entries.emplace(ToolArchiveEntryPath(info), info);
  }
  // An entry as the file server loads it: read from the archive, then expanded.
  const Sibling read = [&](const std::string& entry, Bytes* out, std::string* reason) {
    const auto found = entries.find(entry);
    if (found == entries.end()) return false;
    return archive.ReadEntry(found->second, out, reason) && ToolExpandGameFile(out, nullptr, reason);
  };
  for (const auto& [entry, info] : entries) {
    const std::string name = label + ":" + entry;
    Bytes bytes;
    std::string reason;
    try {
      if (!read(entry, &bytes, &reason)) {
        ++checker->checked;
        checker->Fail(name, reason);
        continue;
      }
      checker->Content(name, entry, bytes, read, 0);
    } catch (const std::bad_alloc&) {
      checker->Fail(name, "claims sizes too large to hold");
    }
  }
}

}  // namespace

int CheckCommand(int argc, char** argv) {
  if (argc != 2) return ToolUsageError("check", "");
  ToolCaptureKitMessages();
  ToolRegisterArchiveHeap();
  const fs::path root = argv[1];
  std::error_code failure;
  if (!fs::is_directory(root, failure)) return ToolError("%s: not a directory", argv[1]);
  std::vector<std::string> archives, loose;
  for (fs::recursive_directory_iterator it(root, failure), end; !failure && it != end; it.increment(failure)) {
    if (!it->is_regular_file(failure)) continue;
    const std::string relative = fs::relative(it->path(), root, failure).generic_string();
    if (Extension(relative) == ".cpk" && it->path().parent_path() == root) {
      archives.push_back(relative);
    } else if (IsCheckedKind(relative)) {
      loose.push_back(relative);
    }
  }
  if (failure) return ToolError("%s: %s", argv[1], failure.message().c_str());
  std::sort(archives.begin(), archives.end());
  std::sort(loose.begin(), loose.end());

  Checker checker;
  for (const std::string& archive : archives) CheckArchive(&checker, root / archive, archive);
  // Loose files as the file server reads them from the data directory.
  const Sibling read = [&](const std::string& path, Bytes* out, std::string* reason) {
    std::error_code missing;
    if (!fs::is_regular_file(root / path, missing)) return false;
    return ToolReadGameFile((root / path).string(), out, reason);
  };
  for (const std::string& file : loose) {
    Bytes bytes;
    std::string reason;
    try {
      if (!read(file, &bytes, &reason)) {
        ++checker.checked;
        const std::string prefix = (root / file).string() + ": ";
        checker.Fail(file, reason.compare(0, prefix.size(), prefix) == 0 ? reason.substr(prefix.size()) : reason);
        continue;
      }
      checker.Content(file, file, bytes, read, 0);
    } catch (const std::bad_alloc&) {
      checker.Fail(file, "claims sizes too large to hold");
    }
  }
  // The data directory's own partition table, when it has one, against its archives.
  for (const auto& [name, reason] : ToolCheckPartitionTable(root.string(), &checker.checked)) checker.Fail(name, reason);
  std::printf("checked %d files, %d failed\n", checker.checked, checker.failed);
  if (std::fflush(stdout) != 0) return ToolError("check: write error");
  if (checker.failed > 0) {
    std::fprintf(stderr, "q7tool: check: %s: %d of %d files failed\n", argv[1], checker.failed, checker.checked);
    return 1;
  }
  return 0;
}
