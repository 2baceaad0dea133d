#include "writers/acb_layout.h"

#include <cstdio>
#include <map>

#include "formats/acb_cue_sheet.h"
#include "formats/acf_file.h"
#include "formats/awb_bank.h"
#include "writers/utf_span_marks.h"

namespace {

using Bytes = std::vector<uint8_t>;

// `refused`: the reason to give when it does not, with the reader's own
// account of the step it stopped at where it has one.
bool SheetLoads(const uint8_t* sheet, size_t size, const char* refused, std::string* error) {
  Bytes copy(sheet, sheet + size);
  CriAtomTblCsb csb;
  if (!copy.empty() && csb.Load(copy.data(), copy.size(), false) == 1) return true;
  const std::string fault = copy.empty() ? "no bytes" : csb.GetLoadFault();
  *error = fault.empty() ? std::string(refused) : refused + (": " + fault);
  return false;
}

bool SettingsLoad(const uint8_t* settings, size_t size, const char* refused, std::string* error) {
  Bytes copy(settings, settings + size);
  CriAtomTblAcf acf;
  if (!copy.empty() && acf.Load(copy.data(), copy.size())) return true;
  const std::string fault = copy.empty() ? "no bytes" : acf.GetLoadFault();
  *error = fault.empty() ? std::string(refused) : refused + (": " + fault);
  return false;
}

// The waveforms of the memory bank held in a cell, as entries of the sheet.
void MemoryBank(const uint8_t* sheet, const UtfSpanCell& cell, std::map<std::string, Bytes>* contents,
                std::vector<SpanEntry>* spans, std::vector<SpanMark>* marks) {
  const uint8_t* bank = sheet + cell.offset;
  Afs2Header header{};
  if (!Afs2Header::Parse(bank, cell.size, &header)) return;
  marks->push_back({cell.offset, "memory wave bank: " + std::to_string(header.count) + " waveforms"});
  // With another position width every position reads as 0: no waveform has bytes.
  if (header.position_width != 2 && header.position_width != 4 && header.position_width != 8) return;
  for (uint32_t i = 0; i < header.count; ++i) {
    uint64_t start = 0;
    uint32_t length = 0;
    if (!header.Locate(i, &start, &length) || start > cell.size || length > cell.size - start) continue;
    char name[40];
    std::snprintf(name, sizeof(name), "memory/%05u.hca", header.IdAt(i));
    marks->push_back({cell.offset + start, std::string("waveform ") + (name + 7)});
    const Bytes data(bank + start, bank + start + length);
    const auto at = contents->find(name);
    if (at == contents->end()) {
      contents->emplace(name, data);
    } else if (at->second != data) {
      continue;
    }
    SpanEntry span;
    span.offset = cell.offset + start;
    span.stored_size = length;
    span.path = name;
    spans->push_back(std::move(span));
  }
}

}  // namespace

bool AcbUnpackWithLayout(const uint8_t* sheet, size_t size, std::vector<AcbLayoutFile>* files, std::string* layout,
                         std::string* error) {
  files->clear();
  if (!SheetLoads(sheet, size, "not a cue sheet the reader loads", error)) return false;
  std::vector<SpanMark> marks;
  std::vector<UtfSpanCell> cells;
  UtfSpanMarks(sheet, size, 0, &marks, &cells);
  std::map<std::string, Bytes> contents;
  std::vector<SpanEntry> spans;
  for (const UtfSpanCell& cell : cells) {
    if (cell.depth == 0 && cell.column_index == kAcbHeaderMemoryBankColumn && cell.row <= 0) MemoryBank(sheet, cell, &contents, &spans, &marks);
  }
  for (SpanEntry& span : spans) span.contents = &contents[span.path];
  *layout = "# cue sheet, " + std::to_string(size) + " bytes\n" + SpanLayoutText(sheet, size, std::move(spans), marks);
  for (auto& [path, data] : contents) files->push_back(AcbLayoutFile{path, std::move(data)});
  return true;
}

bool AcbPackWithLayout(std::string_view layout, const SpanFileReader& read, std::vector<uint8_t>* out,
                       std::string* error) {
  Bytes sheet;
  if (!SpanLayoutBuild(layout, read, &sheet, nullptr, error)) return false;
  if (!SheetLoads(sheet.data(), sheet.size(), "the layout does not make a cue sheet the reader loads", error)) {
    return false;
  }
  *out = std::move(sheet);
  return true;
}

bool AcfLayout(const uint8_t* settings, size_t size, std::string* layout, std::string* error) {
  if (!SettingsLoad(settings, size, "not a settings file the reader loads", error)) return false;
  std::vector<SpanMark> marks;
  std::vector<UtfSpanCell> cells;
  UtfSpanMarks(settings, size, 0, &marks, &cells);
  *layout = "# sound settings, " + std::to_string(size) + " bytes\n" + SpanLayoutText(settings, size, {}, marks);
  return true;
}

bool AcfPackWithLayout(std::string_view layout, std::vector<uint8_t>* out, std::string* error) {
  const SpanFileReader none = [](const std::string& path, Bytes*, std::string* reason) {
    *reason = path + ": a settings file's layout takes no files";
    return false;
  };
  Bytes settings;
  if (!SpanLayoutBuild(layout, none, &settings, nullptr, error)) return false;
  if (!SettingsLoad(settings.data(), settings.size(), "the layout does not make a settings file the reader loads",
                    error)) {
    return false;
  }
  *out = std::move(settings);
  return true;
}
