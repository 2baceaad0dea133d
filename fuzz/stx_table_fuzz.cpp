// Feeds arbitrary bytes to the text-table reader: a handle either refuses the
// image or every lookup stays inside it (each text ends at a NUL unit within
// the bytes). The tool's reader must agree with the engine's on what it
// accepts, and an accepted table goes through the text form and the writer
// and comes back with the same entries, and its dump (plain or laid out)
// builds back to the same bytes. The bytes are also parsed as a text form;
// whatever parses must survive writing and reading back, and whatever builds
// (in either form) must dump back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tables/stx_table.h"
#include "writers/stx_layout.h"
#include "writers/stx_writer.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// The text at `text` ends inside [image, image + size).
size_t TextLength(const char16_t* text, const uint8_t* image, size_t size) {
  const auto* at = reinterpret_cast<const uint8_t*>(text);
  Check(at >= image && at + 2 <= image + size);
  size_t length = 0;
  while (text[length] != 0) {
    ++length;
    Check(at + 2 * length + 2 <= image + size);
  }
  return length;
}

void FuzzImage(const uint8_t* data, size_t size) {
  // A copy of exactly `size` bytes, so that ASan sees any read past the end;
  // 2-byte aligned as package entries are.
  std::vector<uint8_t> image(data, data + size);
  const StxTable table(image.empty() ? nullptr : image.data(), image.size(), "fuzz");
  std::vector<StxEntry> entries;
  std::string error;
  const bool read = StxRead(image.data(), image.size(), &entries, nullptr, &error);
  Check(read == table.IsLoaded());
  if (!table.IsLoaded()) {
    Check(table.GetText(0) == nullptr && table.GetCount() == 0);
    return;
  }
  Check(int64_t(entries.size()) == table.GetCount());
  for (int32_t i = 0; i < table.GetCount(); ++i) {
    const char16_t* atIndex = table.GetTextAt(i);
    const size_t length = TextLength(atIndex, image.data(), image.size());
    Check(entries[i].id == table.GetId(i));
    Check(std::u16string_view(atIndex, length) == entries[i].text);
    // Lookups by id: any hit lies inside the image (ids may repeat or be out
    // of order in a fuzzed table, so the hit need not be this entry).
    const char16_t* found = table.GetText(entries[i].id);
    if (found != nullptr) TextLength(found, image.data(), image.size());
  }
  for (uint32_t id : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    const char16_t* found = table.GetText(id);
    if (found != nullptr) TextLength(found, image.data(), image.size());
  }

  std::string dump;
  std::vector<uint8_t> rebuilt;
  StxWriterOptions options;
  Check(StxDumpImage(image.data(), image.size(), &dump, &options, &error));
  Check(StxBuildFromText(dump, options, &rebuilt, &error) && rebuilt == image);

  // Through the text form and the writer; repeated ids are refused there.
  std::vector<StxEntry> parsed;
  Check(StxParseText(StxFormatText(entries), &parsed, &error));
  Check(parsed == entries);
  std::vector<uint8_t> written;
  if (!StxWrite(entries, StxWriterOptions{}, &written, &error)) return;
  const StxTable again(written.data(), written.size(), "fuzz rewritten");
  Check(again.IsLoaded() && again.GetCount() == table.GetCount());
  for (const StxEntry& entry : entries) {
    const char16_t* text = again.GetText(entry.id);
    Check(text != nullptr && std::u16string_view(text) == entry.text);
  }
}

void FuzzText(const uint8_t* data, size_t size) {
  std::vector<StxEntry> entries;
  std::string error;
  std::vector<uint8_t> built;
  if (StxBuildFromText(std::string_view(reinterpret_cast<const char*>(data), size), StxWriterOptions{}, &built, &error)) {
    std::string dump;
    std::vector<uint8_t> again;
    StxWriterOptions options;
    Check(StxDumpImage(built.data(), built.size(), &dump, &options, &error));
    Check(StxBuildFromText(dump, options, &again, &error) && again == built);
  }
  if (!StxParseText(std::string_view(reinterpret_cast<const char*>(data), size), &entries, &error)) return;
  std::vector<uint8_t> image;
  if (!StxWrite(entries, StxWriterOptions{}, &image, &error)) return;
  std::vector<StxEntry> back;
  Check(StxRead(image.data(), image.size(), &back, nullptr, &error));
  Check(back.size() == entries.size());
  const std::string text = StxFormatText(back);
  std::vector<StxEntry> reparsed;
  Check(StxParseText(text, &reparsed, &error) && reparsed == back);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzImage(data, size);
  FuzzText(data, size);
  return 0;
}
