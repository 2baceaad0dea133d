#include "writers/stx_layout.h"

#include <algorithm>
#include <cstring>

#include "kernel/byte_order.h"
#include "tables/stx_table.h"
#include "writers/description_text.h"

namespace {

// A laid-out table may not ask for more memory than any real table needs.
constexpr uint64_t kMaxImageSize = uint64_t{1} << 28;
constexpr size_t kLooseBytesPerLine = 32;

struct LaidEntry {
  StxEntry entry;
  uint64_t offset = 0;
  std::vector<uint8_t> extra;  // empty: zeros
  size_t line = 0;
};

struct LaidBytes {
  uint64_t offset = 0;
  std::vector<uint8_t> bytes;
  size_t line = 0;
};

struct LaidTable {
  uint64_t size = 0;
  bool has_size = false;
  std::vector<uint8_t> header;  // empty: ours ("STXT", 0, the entry count)
  uint64_t entries_offset = kStxHeaderSize;
  uint64_t entry_size = kStxMinEntrySize;
  int64_t last = -1;
  bool has_last = false;
  std::vector<LaidEntry> entries;
  std::vector<LaidBytes> loose;
};

// The image being laid: every byte laid twice must agree.
class Canvas {
 public:
  explicit Canvas(size_t size) : bytes_(size, 0), laid_(size, false) {}

  bool Lay(uint64_t at, const uint8_t* data, size_t count, std::string* reason) {
    for (size_t i = 0; i < count; ++i) {
      if (laid_[at + i] && bytes_[at + i] != data[i]) {
        *reason = "byte " + std::to_string(at + i) + " is laid twice with different values";
        return false;
      }
      bytes_[at + i] = data[i];
      laid_[at + i] = true;
    }
    return true;
  }
  bool Lay32(uint64_t at, uint32_t value, std::string* reason) {
    uint8_t bytes[4];
    WriteLe32(bytes, value);
    return Lay(at, bytes, 4, reason);
  }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  std::vector<bool> laid_;
};

std::string LineError(size_t line, const std::string& reason) { return "line " + std::to_string(line) + ": " + reason; }

bool ParseSigned(std::string_view text, int64_t* value) {
  const bool negative = !text.empty() && text[0] == '-';
  uint64_t magnitude;
  if (!DescriptionNumber(std::string(text.substr(negative ? 1 : 0)), 0x80000000u, &magnitude)) return false;
  *value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return *value <= 0x7FFFFFFF;
}

// The words of a directive after its key.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    const size_t start = text.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const size_t end = std::min(text.find(' ', start), text.size());
    words.emplace_back(text.substr(start, end - start));
    at = end;
  }
  return words;
}

// One "#key ..." line; false with a reason for a known key whose values are wrong.
bool ParseDirective(std::string_view line, size_t lineNumber, LaidTable* table, std::string* reason) {
  const size_t space = line.find(' ');
  const std::string_view key = line.substr(0, space);
  const std::vector<std::string> words = Words(space == std::string_view::npos ? "" : line.substr(space));
  constexpr uint64_t k32 = 0xFFFFFFFFu;
  if (key == "#size") {
    table->has_size = words.size() == 1 && DescriptionNumber(words[0], kMaxImageSize, &table->size);
    if (!table->has_size) *reason = "#size takes the image's size (at most 256 MiB)";
    return table->has_size;
  }
  if (key == "#header") {
    if (words.size() == 1 && DescriptionHexBytes(words[0], &table->header) && table->header.size() == 12) return true;
    *reason = "#header takes 12 bytes in hexadecimal";
    return false;
  }
  if (key == "#entries") {
    if (words.size() == 2 && DescriptionNumber(words[0], k32, &table->entries_offset) &&
        DescriptionNumber(words[1], k32, &table->entry_size)) {
      return true;
    }
    *reason = "#entries takes the entry array's offset and the entry size";
    return false;
  }
  if (key == "#last") {
    table->has_last = words.size() == 1 && ParseSigned(words[0], &table->last) && table->last < 0;
    if (!table->has_last) *reason = "#last takes a negative index (a table without entries)";
    return table->has_last;
  }
  if (key == "#bytes") {
    LaidBytes& bytes = table->loose.emplace_back();
    bytes.line = lineNumber;
    if (words.size() == 2 && DescriptionNumber(words[0], kMaxImageSize, &bytes.offset) &&
        DescriptionHexBytes(words[1], &bytes.bytes)) {
      return true;
    }
    *reason = "#bytes takes an offset and bytes in hexadecimal";
    return false;
  }
  return true;  // any other '#' line is a comment
}

// "<id>\t@<offset>[:<hex>]\t<text>".
bool ParseLaidEntry(std::string_view line, LaidEntry* laid, std::string* reason) {
  const size_t tab = line.find('\t');
  const std::string_view place = tab == std::string_view::npos ? "" : line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
  if (place.empty() || place[0] != '@') {
    *reason = "expected a text id, a tab and the text's place \"@offset\"";
    return false;
  }
  const size_t colon = place.find(':');
  if (!DescriptionNumber(std::string(place.substr(1, colon - 1)), 0xFFFFFFFFu, &laid->offset) ||
      (colon != std::string_view::npos && !DescriptionHexBytes(place.substr(colon + 1), &laid->extra))) {
    *reason = "a text's place is \"@offset\" or \"@offset:hex\" (the entry's bytes after its first 8)";
    return false;
  }
  const size_t textTab = tab + 1 + place.size();
  std::string plain(line.substr(0, tab));
  if (textTab < line.size()) plain += std::string("\t") + std::string(line.substr(textTab + 1));
  return StxParseEntry(plain, &laid->entry, reason);
}

bool ParseLaidOut(std::string_view text, LaidTable* table, std::string* error) {
  size_t lineNumber = 0;
  std::string reason;
  std::string_view line;
  while (DescriptionNextLine(&text, &line)) {
    ++lineNumber;
    if (lineNumber == 1 || line.find_first_not_of(" \t") == std::string_view::npos) continue;
    if (line[0] == '#') {
      if (!ParseDirective(line, lineNumber, table, &reason)) return (*error = LineError(lineNumber, reason), false);
      continue;
    }
    LaidEntry& laid = table->entries.emplace_back();
    laid.line = lineNumber;
    if (!ParseLaidEntry(line, &laid, &reason)) return (*error = LineError(lineNumber, reason), false);
  }
  return true;
}

bool BuildLaidOut(const LaidTable& table, std::vector<uint8_t>* out, std::string* error) {
  const uint64_t count = table.entries.size();
  if (count > 0x7FFFFFFFu) return (*error = "too many entries", false);
  if (count > 0 && table.has_last) return (*error = "#last is for a table without entries", false);
  if (count > 0 && table.entry_size < kStxMinEntrySize) return (*error = "entries are at least 8 bytes", false);
  uint64_t required = kStxHeaderSize;
  if (count > 0) required = std::max(required, table.entries_offset + count * table.entry_size);
  for (const LaidEntry& laid : table.entries) {
    if (!laid.extra.empty() && laid.extra.size() != table.entry_size - kStxMinEntrySize) {
      return (*error = LineError(laid.line, "the entry's extra bytes must fill its " +
                                                std::to_string(table.entry_size - kStxMinEntrySize) + " bytes"),
              false);
    }
    required = std::max(required, laid.offset + (laid.entry.text.size() + 1) * 2);
  }
  for (const LaidBytes& loose : table.loose) required = std::max(required, loose.offset + loose.bytes.size());
  if (required > kMaxImageSize) return (*error = "the laid-out parts reach beyond 256 MiB", false);
  if (table.has_size && table.size < required) {
    return (*error = "#size " + std::to_string(table.size) + " is smaller than the laid-out parts (" +
                     std::to_string(required) + " bytes)",
            false);
  }

  Canvas canvas(table.has_size ? table.size : required);
  std::string reason;
  std::vector<uint8_t> header = table.header;
  if (header.empty()) {
    header.assign({'S', 'T', 'X', 'T', 0, 0, 0, 0, 0, 0, 0, 0});
    WriteLe32(header.data() + 8, static_cast<uint32_t>(count));
  }
  const int64_t last = count > 0 ? static_cast<int64_t>(count) - 1 : table.last;
  if (!canvas.Lay(0, header.data(), header.size(), &reason) ||
      !canvas.Lay32(0x0C, static_cast<uint32_t>(table.entries_offset), &reason) ||
      !canvas.Lay32(0x10, static_cast<uint32_t>(table.entry_size), &reason) ||
      !canvas.Lay32(0x14, static_cast<uint32_t>(last), &reason)) {
    return (*error = "header: " + reason, false);
  }
  for (size_t i = 0; i < table.entries.size(); ++i) {
    const LaidEntry& laid = table.entries[i];
    const uint64_t at = table.entries_offset + i * table.entry_size;
    const std::vector<uint8_t> extra =
        laid.extra.empty() ? std::vector<uint8_t>(table.entry_size - kStxMinEntrySize, 0) : laid.extra;
    std::vector<uint8_t> text;
    for (char16_t unit : laid.entry.text) AppendLe16(&text, static_cast<uint16_t>(unit));
    AppendLe16(&text, 0);
    if (!canvas.Lay32(at, laid.entry.id, &reason) || !canvas.Lay32(at + 4, static_cast<uint32_t>(laid.offset), &reason) ||
        !canvas.Lay(at + 8, extra.data(), extra.size(), &reason) ||
        !canvas.Lay(laid.offset, text.data(), text.size(), &reason)) {
      return (*error = LineError(laid.line, reason), false);
    }
  }
  for (const LaidBytes& loose : table.loose) {
    if (!canvas.Lay(loose.offset, loose.bytes.data(), loose.bytes.size(), &reason)) {
      return (*error = LineError(loose.line, reason), false);
    }
  }
  const char* refused = nullptr;
  if (!StxTable::Validate(canvas.bytes().data(), canvas.bytes().size(), &refused)) {
    return (*error = std::string("the game would refuse this table: ") + refused, false);
  }
  *out = std::move(canvas.bytes());
  return true;
}

bool BuildsBack(std::string_view text, const StxWriterOptions& options, const uint8_t* image, size_t size) {
  std::vector<uint8_t> again;
  std::string error;
  return StxBuildFromText(text, options, &again, &error) && again.size() == size &&
         std::equal(again.begin(), again.end(), image);
}

void MarkCovered(std::vector<bool>* covered, uint64_t at, uint64_t count) {
  std::fill(covered->begin() + static_cast<std::ptrdiff_t>(at), covered->begin() + static_cast<std::ptrdiff_t>(at + count), true);
}

std::string LaidOutText(const uint8_t* image, size_t size, const std::vector<StxEntry>& entries) {
  const uint32_t entriesOffset = ReadLe32(image + 0x0C);
  const uint32_t entrySize = ReadLe32(image + 0x10);
  const auto last = static_cast<int32_t>(ReadLe32(image + 0x14));
  std::string out = "#layout\n#size " + std::to_string(size) + "\n#header " + DescriptionHexText(image, 12) +
                    "\n#entries " + std::to_string(entriesOffset) + " " + std::to_string(entrySize) + "\n";
  if (entries.empty() && last != -1) out += "#last " + std::to_string(last) + "\n";
  std::vector<bool> covered(size, false);
  MarkCovered(&covered, 0, kStxHeaderSize);
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint8_t* entry = image + entriesOffset + i * uint64_t{entrySize};
    const uint32_t textOffset = ReadLe32(entry + 4);
    MarkCovered(&covered, entriesOffset + i * uint64_t{entrySize}, entrySize);
    MarkCovered(&covered, textOffset, (entries[i].text.size() + 1) * 2);
    out += std::to_string(entries[i].id) + "\t@" + std::to_string(textOffset);
    const size_t extra = entrySize - kStxMinEntrySize;
    if (std::any_of(entry + 8, entry + 8 + extra, [](uint8_t b) { return b != 0; })) {
      out += ":" + DescriptionHexText(entry + 8, extra);
    }
    out += "\t";
    StxAppendText(&out, entries[i].text);
    out += "\n";
  }
  // Bytes nothing lays, in runs without their zero ends.
  for (size_t at = 0; at < size;) {
    if (covered[at] || image[at] == 0) {
      ++at;
      continue;
    }
    size_t end = at;
    size_t lastNonZero = at;
    while (end < size && !covered[end] && end - at < kLooseBytesPerLine) {
      if (image[end] != 0) lastNonZero = end;
      ++end;
    }
    out += "#bytes " + std::to_string(at) + " " + DescriptionHexText(image + at, lastNonZero + 1 - at) + "\n";
    at = end;
  }
  return out;
}

}  // namespace

bool StxIsLaidOut(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::string_view first = text.substr(0, text.find('\n'));
  return first == "#layout" || first == "#layout\r";
}

bool StxBuildFromText(std::string_view text, const StxWriterOptions& options, std::vector<uint8_t>* out,
                      std::string* error) {
  if (StxIsLaidOut(text)) {
    LaidTable table;
    return ParseLaidOut(text, &table, error) && BuildLaidOut(table, out, error);
  }
  std::vector<StxEntry> entries;
  return StxParseText(text, &entries, error) && StxWrite(std::move(entries), options, out, error);
}

bool StxDumpImage(const uint8_t* image, size_t size, std::string* text, StxWriterOptions* buildWith,
                  std::string* error) {
  const char* refused = nullptr;
  std::vector<StxEntry> entries;
  uint32_t entrySize = 0;
  if (!StxRead(image, size, &entries, &entrySize, error)) return false;
  if (!StxTable::Validate(image, size, &refused)) return (*error = refused, false);
  *buildWith = StxWriterOptions{};
  if (entrySize >= kStxMinEntrySize) buildWith->entry_size = entrySize;
  *text = StxFormatText(entries);
  if (BuildsBack(*text, *buildWith, image, size)) return true;
  *buildWith = StxWriterOptions{};
  *text = LaidOutText(image, size, entries);
  if (!BuildsBack(*text, *buildWith, image, size)) {
    return (*error = "the laid-out form does not build back to the same bytes", false);
  }
  return true;
}
