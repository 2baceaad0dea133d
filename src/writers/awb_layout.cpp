#include "writers/awb_layout.h"

#include <cstdio>
#include <map>

#include "formats/awb_bank.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The game's on-memory bank takes the image (a copy: it may write over it).
bool ReaderTakes(const uint8_t* bank, size_t size) {
  if (!Afs2Header::IsAfs2(bank, size)) return false;
  Bytes copy(bank, bank + size);
  AwbHandle* handle = AwbHandle::CreateOnMemory(copy.data(), int64_t(copy.size()), nullptr, 0);
  if (handle == nullptr) return false;
  const bool complete = handle->GetTocStatus() == kAwbStatusComplete && handle->GetAfs2Header() != nullptr;
  AwbHandle::Destroy(handle);
  return complete;
}

}  // namespace

bool AwbUnpackWithLayout(const uint8_t* bank, size_t size, std::vector<AwbLayoutFile>* files, std::string* layout,
                         std::string* error) {
  files->clear();
  Afs2Header header{};
  if (!ReaderTakes(bank, size) || !Afs2Header::Parse(bank, size, &header)) {
    *error = "not an \"AFS2\" bank the reader takes";
    return false;
  }
  std::vector<SpanMark> marks = {{0, "header: " + std::to_string(header.count) + " waveforms"}};
  std::map<std::string, Bytes> contents;
  std::vector<SpanEntry> spans;
  // With another position width every position reads as 0: no waveform has
  // bytes, however many the count claims.
  const bool positions = header.position_width == 2 || header.position_width == 4 || header.position_width == 8;
  for (uint32_t i = 0; positions && i < header.count; ++i) {
    uint64_t start = 0;
    uint32_t length = 0;
    // The reader refuses such a waveform when it is played: so does the unpack,
    // which would otherwise leave it out.
    if (!header.Locate(i, &start, &length)) {
      *error =
          "waveform " + std::to_string(i) + " (ID " + std::to_string(header.IdAt(i)) + "): its positions run backwards";
      return false;
    }
    if (start > size || length > size - start) {
      *error = "waveform " + std::to_string(i) + " (ID " + std::to_string(header.IdAt(i)) + "): bytes " +
               std::to_string(start) + " to " + std::to_string(start + length) + " run past the bank's " +
               std::to_string(size) + " bytes";
      return false;
    }
    char name[32];
    std::snprintf(name, sizeof(name), "%05u.hca", header.IdAt(i));
    marks.push_back({start, std::string("waveform ") + name});
    const Bytes data(bank + start, bank + start + length);
    const auto at = contents.find(name);
    if (at == contents.end()) {
      contents.emplace(name, data);
    } else if (at->second != data) {
      continue;
    }
    SpanEntry span;
    span.offset = start;
    span.stored_size = length;
    span.path = name;
    spans.push_back(std::move(span));
  }
  for (SpanEntry& span : spans) span.contents = &contents[span.path];
  *layout = "# AFS2 bank, " + std::to_string(size) + " bytes\n" + SpanLayoutText(bank, size, std::move(spans), marks);
  for (auto& [path, data] : contents) files->push_back(AwbLayoutFile{path, std::move(data)});
  return true;
}

bool AwbPackWithLayout(std::string_view layout, const SpanFileReader& read, std::vector<uint8_t>* out,
                       std::string* error) {
  Bytes bank;
  if (!SpanLayoutBuild(layout, read, &bank, nullptr, error)) return false;
  if (!ReaderTakes(bank.data(), bank.size())) {
    *error = "the layout does not make a bank the reader takes";
    return false;
  }
  *out = std::move(bank);
  return true;
}
