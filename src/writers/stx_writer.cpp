#include "writers/stx_writer.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "kernel/byte_order.h"
#include "writers/description_text.h"

namespace {

constexpr size_t kHeaderSize = 0x18;

bool IsHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendUtf8(std::string* out, uint32_t code) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | code >> 6));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | code >> 12));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | code >> 18));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// One code point from `text` at `*at`; false for a malformed sequence.
bool DecodeUtf8(std::string_view text, size_t* at, uint32_t* code) {
  const auto lead = static_cast<uint8_t>(text[*at]);
  size_t length;
  uint32_t value;
  uint32_t minimum;
  if (lead < 0x80) {
    *code = lead;
    *at += 1;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return false;
  }
  if (text.size() - *at < length) return false;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(text[*at + i]);
    if ((next & 0xC0) != 0x80) return false;
    value = value << 6 | (next & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  *code = value;
  *at += length;
  return true;
}

void AppendUtf16(std::u16string* out, uint32_t code) {
  if (code < 0x10000) {
    out->push_back(static_cast<char16_t>(code));
  } else {
    code -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 | code >> 10));
    out->push_back(static_cast<char16_t>(0xDC00 | (code & 0x3FF)));
  }
}

bool ParseId(std::string_view text, uint32_t* id) {
  uint64_t value = 0;
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  for (char c : text) {
    const int digit = DescriptionHexDigit(c);
    if (digit < 0 || digit >= base) return false;
    value = value * base + digit;
    if (value > 0xFFFFFFFFu) return false;
  }
  *id = static_cast<uint32_t>(value);
  return true;
}

// The text of one line after its TAB, escapes resolved.
bool ParseEntryText(std::string_view text, std::u16string* out, std::string* reason) {
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] != '\\') {
      uint32_t code;
      if (!DecodeUtf8(text, &at, &code)) {
        *reason = "not valid UTF-8";
        return false;
      }
      if (code == 0) {
        *reason = "a NUL character (texts end at NUL)";
        return false;
      }
      AppendUtf16(out, code);
      continue;
    }
    if (at + 1 >= text.size()) {
      *reason = "a backslash at the end of the line (write \\\\ for one)";
      return false;
    }
    const char escape = text[at + 1];
    at += 2;
    switch (escape) {
      case 'n':
        out->append(u"\r\n");
        break;
      case 'r':
        out->push_back(u'\r');
        break;
      case 't':
        out->push_back(u'\t');
        break;
      case '\\':
        out->push_back(u'\\');
        break;
      case 'u': {
        uint32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
          const int digit = at < text.size() ? DescriptionHexDigit(text[at]) : -1;
          if (digit < 0) {
            *reason = "\\u takes four hexadecimal digits";
            return false;
          }
          unit = unit << 4 | digit;
          ++at;
        }
        if (unit == 0) {
          *reason = "\\u0000 (texts end at NUL)";
          return false;
        }
        out->push_back(static_cast<char16_t>(unit));
        break;
      }
      default:
        *reason = std::string("unknown escape \\") + escape;
        return false;
    }
  }
  return true;
}

void AppendEscapedUnit(std::string* out, char16_t unit) {
  static const char kHex[] = "0123456789ABCDEF";
  out->append("\\u");
  for (int shift = 12; shift >= 0; shift -= 4) out->push_back(kHex[(unit >> shift) & 0xF]);
}

}  // namespace

bool StxUtf8ToUtf16(std::string_view text, std::u16string* out) {
  out->clear();
  size_t at = 0;
  while (at < text.size()) {
    uint32_t code;
    if (!DecodeUtf8(text, &at, &code)) return false;
    AppendUtf16(out, code);
  }
  return true;
}

std::string StxUtf16ToUtf8(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (IsHigh(unit) && i + 1 < text.size() && IsLow(text[i + 1])) {
      AppendUtf8(&out, 0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (IsHigh(unit) || IsLow(unit)) {
      AppendUtf8(&out, 0xFFFD);
    } else {
      AppendUtf8(&out, unit);
    }
  }
  return out;
}

bool StxParseText(std::string_view text, std::vector<StxEntry>* entries, std::string* error) {
  entries->clear();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  size_t lineNumber = 0;
  std::string_view line;
  while (DescriptionNextLine(&text, &line)) {
    ++lineNumber;
    if (line.find_first_not_of(" \t") == std::string_view::npos || line[0] == '#') continue;

    StxEntry entry;
    std::string reason;
    if (!StxParseEntry(line, &entry, &reason)) {
      *error = "line " + std::to_string(lineNumber) + ": " + reason;
      return false;
    }
    entries->push_back(std::move(entry));
  }
  return true;
}

bool StxParseEntry(std::string_view line, StxEntry* entry, std::string* reason) {
  const size_t tab = line.find('\t');
  if (!ParseId(line.substr(0, tab), &entry->id)) {
    *reason = "expected a text id (0 to 4294967295) and a tab";
    return false;
  }
  entry->text.clear();
  return tab == std::string_view::npos || ParseEntryText(line.substr(tab + 1), &entry->text, reason);
}

void StxAppendText(std::string* out, std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      out->append("\\n");
      ++i;
    } else if (unit == u'\r') {
      out->append("\\r");
    } else if (unit == u'\t') {
      out->append("\\t");
    } else if (unit == u'\\') {
      out->append("\\\\");
    } else if (unit < 0x20 || unit == 0x7F) {
      AppendEscapedUnit(out, unit);
    } else if (IsHigh(unit) && i + 1 < text.size() && IsLow(text[i + 1])) {
      AppendUtf8(out, 0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (IsHigh(unit) || IsLow(unit)) {
      AppendEscapedUnit(out, unit);
    } else {
      AppendUtf8(out, unit);
    }
  }
}

std::string StxFormatText(const std::vector<StxEntry>& entries) {
  std::string out;
  for (const StxEntry& entry : entries) {
    out += std::to_string(entry.id);
    out.push_back('\t');
    StxAppendText(&out, entry.text);
    out.push_back('\n');
  }
  return out;
}

bool StxWrite(std::vector<StxEntry> entries, const StxWriterOptions& options, std::vector<uint8_t>* out,
              std::string* error) {
  out->clear();
  if (options.entry_size < 8) {
    *error = "entries are at least 8 bytes";
    return false;
  }
  if (entries.size() > 0x7FFFFFFFu) {
    *error = "too many entries";
    return false;
  }
  std::stable_sort(entries.begin(), entries.end(), [](const StxEntry& a, const StxEntry& b) { return a.id < b.id; });
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0 && entries[i].id == entries[i - 1].id) {
      *error = "text id " + std::to_string(entries[i].id) + " appears twice";
      return false;
    }
    if (entries[i].text.find(u'\0') != std::u16string::npos) {
      *error = "text id " + std::to_string(entries[i].id) + " holds a NUL unit";
      return false;
    }
  }

  // Entries, then each distinct text once, on a 2-byte boundary.
  const uint64_t entriesEnd = kHeaderSize + uint64_t(entries.size()) * options.entry_size;
  uint64_t size = (entriesEnd + 1) & ~uint64_t(1);
  std::map<std::u16string, uint64_t> offsets;
  std::vector<uint64_t> textOffsets(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    auto [it, added] = offsets.emplace(entries[i].text, size);
    if (added) size += (uint64_t(entries[i].text.size()) + 1) * 2;
    textOffsets[i] = it->second;
  }
  if (size > 0xFFFFFFFFu) {
    *error = "the table is larger than 4 GB";
    return false;
  }

  out->assign(size, 0);
  std::memcpy(out->data(), "STXT", 4);
  WriteLe32(out->data() + 0x08, static_cast<uint32_t>(entries.size()));
  WriteLe32(out->data() + 0x0C, kHeaderSize);
  WriteLe32(out->data() + 0x10, options.entry_size);
  WriteLe32(out->data() + 0x14, static_cast<uint32_t>(static_cast<int32_t>(entries.size()) - 1));
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t at = kHeaderSize + i * options.entry_size;
    WriteLe32(out->data() + at, entries[i].id);
    WriteLe32(out->data() + at + 4, static_cast<uint32_t>(textOffsets[i]));
  }
  // Texts in entry order; a shared one is simply written again in its place.
  for (size_t e = 0; e < entries.size(); ++e) {
    const std::u16string& text = entries[e].text;
    for (size_t i = 0; i < text.size(); ++i) {
      (*out)[textOffsets[e] + 2 * i] = static_cast<uint8_t>(text[i]);
      (*out)[textOffsets[e] + 2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
  }
  return true;
}

bool StxRead(const uint8_t* image, size_t size, std::vector<StxEntry>* entries, uint32_t* entrySize,
             std::string* error) {
  entries->clear();
  if (image == nullptr || size < kHeaderSize) {
    *error = "shorter than the 24-byte header";
    return false;
  }
  const uint64_t offset = ReadLe32(image + 0x0C);
  const uint64_t stride = ReadLe32(image + 0x10);
  const auto last = static_cast<int32_t>(ReadLe32(image + 0x14));
  if (entrySize != nullptr) *entrySize = static_cast<uint32_t>(stride);
  if (last < 0) return true;
  if (stride < 8) {
    *error = "entries smaller than 8 bytes";
    return false;
  }
  // Below 2^31 entries of below 2^32 bytes: no 64-bit overflow.
  const uint64_t count = uint64_t(last) + 1;
  if (offset > size || count * stride > size - offset) {
    *error = "the entry array runs past the end (" + std::to_string(count) + " entries of " + std::to_string(stride) +
             " bytes at " + std::to_string(offset) + ", file of " + std::to_string(size) + ")";
    return false;
  }
  entries->reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* entry = image + offset + i * stride;
    StxEntry out;
    out.id = ReadLe32(entry);
    const uint64_t textOffset = ReadLe32(entry + 4);
    if (textOffset % 2 != 0) {
      *error = "text id " + std::to_string(out.id) + ": its text is not on a 2-byte boundary";
      return false;
    }
    uint64_t at = textOffset;
    for (;; at += 2) {
      if (at + 2 > size) {
        *error = "text id " + std::to_string(out.id) + ": its text runs past the end of the file";
        return false;
      }
      const char16_t unit = static_cast<char16_t>(ReadLe16(image + at));
      if (unit == 0) break;
      out.text.push_back(unit);
    }
    entries->push_back(std::move(out));
  }
  return true;
}
