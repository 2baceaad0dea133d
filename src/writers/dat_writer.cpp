#include "writers/dat_writer.h"

#include <cstdarg>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>

#include "kernel/byte_order.h"
#include "writers/description_text.h"

namespace {

enum class CellKind { kSigned, kUnsigned, kFloat, kString, kWideString };

struct TypeInfo {
  CellKind kind;
  uint32_t size;
};

TypeInfo GetTypeInfo(std::string_view type) {
  if (type == "s8") return {CellKind::kSigned, 1};
  if (type == "u8") return {CellKind::kUnsigned, 1};
  if (type == "s16") return {CellKind::kSigned, 2};
  if (type == "u16") return {CellKind::kUnsigned, 2};
  if (type == "s32") return {CellKind::kSigned, 4};
  if (type == "u32") return {CellKind::kUnsigned, 4};
  if (type == "f32") return {CellKind::kFloat, 4};
  if (type == "f64") return {CellKind::kFloat, 8};
  if (type == "LABEL" || type == "REFER" || type == "ASCII") return {CellKind::kString, 2};
  if (type == "UTF16") return {CellKind::kWideString, 2};
  return {CellKind::kUnsigned, 2};  // an opaque element
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

bool ReadHex(std::string_view text, size_t pos, size_t digits, uint32_t* value) {
  if (pos + digits > text.size()) return false;
  uint32_t v = 0;
  for (size_t i = 0; i < digits; ++i) {
    const int h = DescriptionHexDigit(text[pos + i]);
    if (h < 0) return false;
    v = v * 16 + static_cast<uint32_t>(h);
  }
  *value = v;
  return true;
}

// The 8-bit bytes of a cell: \\ \t \n \r \xHH.
bool Unescape8(std::string_view cell, std::string* out, std::string* error) {
  out->clear();
  for (size_t i = 0; i < cell.size(); ++i) {
    const char c = cell[i];
    if (c == '\0') {
      *error = "a zero byte";
      return false;
    }
    if (c != '\\') {
      out->push_back(c);
      continue;
    }
    if (++i >= cell.size()) {
      *error = "a lone backslash at the end";
      return false;
    }
    switch (cell[i]) {
      case '\\': out->push_back('\\'); break;
      case 't': out->push_back('\t'); break;
      case 'n': out->push_back('\n'); break;
      case 'r': out->push_back('\r'); break;
      case 'x': {
        uint32_t v;
        if (!ReadHex(cell, i + 1, 2, &v) || v == 0) {
          *error = "\\x needs two hex digits, not 00";
          return false;
        }
        out->push_back(static_cast<char>(v));
        i += 2;
        break;
      }
      default:
        *error = Format("unknown escape \\%c", cell[i]);
        return false;
    }
  }
  return true;
}

// One UTF-8 sequence at `pos`: its code point and length, or false when it is
// not well-formed (overlong, surrogate, beyond U+10FFFF, cut short).
bool DecodeUtf8(std::string_view text, size_t pos, uint32_t* code, size_t* length) {
  const uint8_t b0 = static_cast<uint8_t>(text[pos]);
  uint32_t c;
  size_t n;
  if (b0 < 0x80) {
    c = b0;
    n = 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    c = b0 & 0x1F;
    n = 2;
  } else if ((b0 & 0xF0) == 0xE0) {
    c = b0 & 0x0F;
    n = 3;
  } else if ((b0 & 0xF8) == 0xF0) {
    c = b0 & 0x07;
    n = 4;
  } else {
    return false;
  }
  if (pos + n > text.size()) return false;
  for (size_t i = 1; i < n; ++i) {
    const uint8_t b = static_cast<uint8_t>(text[pos + i]);
    if ((b & 0xC0) != 0x80) return false;
    c = (c << 6) | (b & 0x3F);
  }
  static constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kMinimum[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  *code = c;
  *length = n;
  return true;
}

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The UTF-16 units of a cell: UTF-8 text with \\ \t \n \r \uHHHH.
bool Unescape16(std::string_view cell, std::u16string* out, std::string* error) {
  out->clear();
  for (size_t i = 0; i < cell.size();) {
    if (cell[i] == '\\') {
      if (i + 1 >= cell.size()) {
        *error = "a lone backslash at the end";
        return false;
      }
      const char e = cell[i + 1];
      i += 2;
      switch (e) {
        case '\\': out->push_back(u'\\'); break;
        case 't': out->push_back(u'\t'); break;
        case 'n': out->push_back(u'\n'); break;
        case 'r': out->push_back(u'\r'); break;
        case 'u': {
          uint32_t v;
          if (!ReadHex(cell, i, 4, &v) || v == 0) {
            *error = "\\u needs four hex digits, not 0000";
            return false;
          }
          out->push_back(static_cast<char16_t>(v));
          i += 4;
          break;
        }
        default:
          *error = Format("unknown escape \\%c", e);
          return false;
      }
      continue;
    }
    uint32_t c;
    size_t n;
    if (!DecodeUtf8(cell, i, &c, &n) || c == 0) {
      *error = "text that is not UTF-8";
      return false;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(c));
    }
    i += n;
  }
  return true;
}

bool ParseInteger(std::string_view cell, CellKind kind, uint32_t size, uint64_t* bits) {
  if (cell.empty()) return false;
  bool negative = false;
  size_t i = 0;
  if (cell[0] == '-' || cell[0] == '+') {
    negative = cell[0] == '-';
    i = 1;
  }
  int base = 10;
  if (cell.size() > i + 2 && cell[i] == '0' && (cell[i + 1] == 'x' || cell[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= cell.size()) return false;
  uint64_t magnitude = 0;
  for (; i < cell.size(); ++i) {
    const int d = DescriptionHexDigit(cell[i]);
    if (d < 0 || d >= base) return false;
    if (magnitude > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return false;
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  const unsigned bitCount = size * 8;
  if (kind == CellKind::kUnsigned) {
    if (negative && magnitude != 0) return false;
    if (magnitude > (UINT64_MAX >> (64 - bitCount))) return false;
    *bits = magnitude;
    return true;
  }
  const uint64_t maxPositive = (uint64_t{1} << (bitCount - 1)) - 1;
  if (negative ? magnitude > maxPositive + 1 : magnitude > maxPositive) return false;
  *bits = negative ? (~magnitude + 1) : magnitude;
  return true;
}

bool ParseFloat(std::string_view cell, uint32_t size, uint64_t* bits) {
  if (cell.substr(0, 6) == "nan:0x") {
    // The element's bits, for a NaN whose payload the plain text would lose.
    cell.remove_prefix(6);
    if (cell.empty() || cell.size() > size * 2) return false;
    uint64_t value = 0;
    for (char c : cell) {
      const int h = DescriptionHexDigit(c);
      if (h < 0) return false;
      value = value * 16 + static_cast<uint64_t>(h);
    }
    *bits = value;
    return true;
  }
  if (cell.empty() || cell.size() > 200 || cell[0] == ' ' || cell[0] == '\t') return false;
  const std::string copy(cell);
  char* end = nullptr;
  if (size == 4) {
    const float v = std::strtof(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return false;
    uint32_t b;
    std::memcpy(&b, &v, 4);
    *bits = b;
  } else {
    const double v = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return false;
    std::memcpy(bits, &v, 8);
  }
  return true;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> cells;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      cells.push_back(line.substr(start));
      return cells;
    }
    cells.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

// "[k]" with k a decimal number: a continuation cell of the header.
bool IsContinuation(std::string_view cell, uint32_t* index) {
  if (cell.size() < 3 || cell.front() != '[' || cell.back() != ']') return false;
  uint64_t v = 0;
  for (size_t i = 1; i + 1 < cell.size(); ++i) {
    if (cell[i] < '0' || cell[i] > '9' || v > 100000) return false;
    v = v * 10 + static_cast<uint64_t>(cell[i] - '0');
  }
  *index = static_cast<uint32_t>(v);
  return true;
}

bool ParseHeaderCell(std::string_view cell, DatColumnForm* column, std::string* error) {
  const size_t colon = cell.rfind(':');
  if (colon == std::string_view::npos) {
    *error = Format("header cell \"%.*s\" has no \":type\"", static_cast<int>(cell.size()), cell.data());
    return false;
  }
  std::string_view type = cell.substr(colon + 1);
  column->count = 1;
  const size_t open = type.rfind('[');
  if (!type.empty() && type.back() == ']' && open != std::string_view::npos) {
    const std::string_view digits = type.substr(open + 1, type.size() - open - 2);
    uint64_t count = 0;
    if (digits.empty() || digits.size() > 6) {
      *error = "a column count must be a number from 0 to 65535";
      return false;
    }
    for (char c : digits) {
      if (c < '0' || c > '9') {
        *error = "a column count must be a number from 0 to 65535";
        return false;
      }
      count = count * 10 + static_cast<uint64_t>(c - '0');
    }
    if (count > 65535) {
      *error = "a column count must be a number from 0 to 65535";
      return false;
    }
    column->count = static_cast<uint32_t>(count);
    type = type.substr(0, open);
  }
  std::string reason;
  if (!Unescape8(cell.substr(0, colon), &column->name, &reason) || !Unescape8(type, &column->type, &reason)) {
    *error = "header cell: " + reason;
    return false;
  }
  return true;
}

// Escapes a name or type for a header cell: besides the string escapes, a
// leading '#' (which would make the line a comment) and, in types, the
// characters that delimit the type and the count.
std::string EscapeHeaderPart(std::string_view text, bool type) {
  std::string out;
  size_t plain = 0;  // start of the run not yet written
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool special = type ? (c == ':' || c == '[' || c == ']') : (i == 0 && c == '#');
    if (!special) continue;
    out += DatEscapeString(text.substr(plain, i - plain));
    out += Format("\\x%02X", static_cast<uint8_t>(c));
    plain = i + 1;
  }
  out += DatEscapeString(text.substr(plain));
  return out;
}

// A string pool: entries in file order (repeats allowed), each text's first
// entry found by its text.
template <typename Text>
class StringPool {
 public:
  // The text's first entry, appended when the pool lacks it.
  uint32_t Add(const Text& text) {
    auto [it, added] = first_.emplace(text, static_cast<uint32_t>(entries_.size()));
    if (added) entries_.push_back(text);
    return it->second;
  }
  void Append(const Text& text) {
    first_.emplace(text, static_cast<uint32_t>(entries_.size()));
    entries_.push_back(text);
  }
  size_t size() const { return entries_.size(); }
  const std::vector<Text>& entries() const { return entries_; }

 private:
  std::map<Text, uint32_t> first_;
  std::vector<Text> entries_;
};

// "@N" in a laid-out table's string cell: pool entry N.
bool ParsePoolIndex(std::string_view cell, uint64_t* index) {
  if (cell.size() < 2 || cell.size() > 6 || cell[0] != '@') return false;
  uint64_t v = 0;
  for (char c : cell.substr(1)) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > 65535) return false;
  *index = v;
  return true;
}

// One line of the laid-out form's preamble: 1 taken, 0 not one of its lines,
// -1 a fault (in `error`).
int ParseLayoutLine(std::string_view line, DatLayout* layout, std::string* error) {
  struct HexLine {
    std::string_view key;
    std::vector<uint8_t>* bytes;
  };
  if (line.substr(0, 8) == "#string\t") {
    layout->strings.emplace_back(line.substr(8));
    return 1;
  }
  if (line.substr(0, 6) == "#wide\t") {
    layout->wide_strings.emplace_back(line.substr(6));
    return 1;
  }
  std::vector<uint8_t> widePad;
  const HexLine keys[] = {{"#header_pad ", &layout->header_pad}, {"#trailing ", &layout->trailing}, {"#wide_pad ", &widePad}};
  for (const HexLine& key : keys) {
    if (line.substr(0, key.key.size()) != key.key) continue;
    if (!DescriptionHexBytes(line.substr(key.key.size()), key.bytes) || (key.bytes == &widePad && widePad.size() != 1)) {
      *error = Format("\"%.*s\" needs pairs of hexadecimal digits%s", static_cast<int>(key.key.size() - 1),
                      key.key.data(), key.bytes == &widePad ? " (one pair)" : "");
      return -1;
    }
    if (key.bytes == &widePad) layout->wide_pad = widePad[0];
    return 1;
  }
  return 0;
}

}  // namespace

uint32_t DatElementSize(std::string_view type) { return GetTypeInfo(type).size; }

std::string DatEscapeString(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    if (b == '\\') {
      out += "\\\\";
    } else if (b == '\t') {
      out += "\\t";
    } else if (b == '\n') {
      out += "\\n";
    } else if (b == '\r') {
      out += "\\r";
    } else if (b < 0x20 || b == 0x7F) {
      out += Format("\\x%02X", b);
    } else if (b < 0x80) {
      out.push_back(static_cast<char>(b));
    } else {
      uint32_t code;
      size_t length;
      if (DecodeUtf8(text, i, &code, &length)) {
        out.append(text.substr(i, length));
        i += length;
        continue;
      }
      out += Format("\\x%02X", b);
    }
    ++i;
  }
  return out;
}

std::string DatEscapeWideString(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u == u'\\') {
      out += "\\\\";
    } else if (u == u'\t') {
      out += "\\t";
    } else if (u == u'\n') {
      out += "\\n";
    } else if (u == u'\r') {
      out += "\\r";
    } else if (u < 0x20 || u == 0x7F) {
      out += Format("\\u%04X", static_cast<unsigned>(u));
    } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((static_cast<uint32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out += Format("\\u%04X", static_cast<unsigned>(u));  // a lone surrogate
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::string DatFormatNumber(std::string_view type, const uint8_t* element) {
  const TypeInfo info = GetTypeInfo(type);
  uint64_t bits = 0;
  for (uint32_t i = 0; i < info.size; ++i) bits |= static_cast<uint64_t>(element[i]) << (8 * i);
  if (info.kind == CellKind::kFloat) {
    // The shortest text that reads back to the same value ("0.1", not "0.100000001").
    char buffer[64];
    std::to_chars_result result;
    if (info.size == 4) {
      float v;
      const uint32_t b = static_cast<uint32_t>(bits);
      std::memcpy(&v, &b, 4);
      result = std::to_chars(buffer, buffer + sizeof buffer, v);
    } else {
      double v;
      std::memcpy(&v, &bits, 8);
      result = std::to_chars(buffer, buffer + sizeof buffer, v);
    }
    std::string text(buffer, result.ptr);
    uint64_t back = 0;
    if (ParseFloat(text, info.size, &back) && back == bits) return text;
    return Format("nan:0x%0*" PRIX64, static_cast<int>(info.size * 2), bits);
  }
  if (info.kind == CellKind::kSigned) {
    const unsigned shift = 64 - info.size * 8;
    return Format("%" PRId64, static_cast<int64_t>(bits << shift) >> shift);
  }
  return Format("%" PRIu64, bits);
}

bool DatParseText(std::string_view text, DatTableForm* table, std::string* error) {
  *table = DatTableForm();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }

  size_t lineIndex = 0;
  for (; lineIndex < lines.size() && !lines[lineIndex].empty() && lines[lineIndex][0] == '#'; ++lineIndex) {
    std::string_view line = lines[lineIndex];
    if (lineIndex == 0 && line == "#layout") {
      table->layout.on = true;
      continue;
    }
    if (table->layout.on) {
      const int taken = ParseLayoutLine(line, &table->layout, error);
      if (taken < 0) *error = Format("line %zu: ", lineIndex + 1) + *error;
      if (taken < 0) return false;
      if (taken > 0) continue;
    }
    if (line.substr(0, 9) != "#row_size") continue;
    line.remove_prefix(9);
    while (!line.empty() && (line[0] == ' ' || line[0] == '\t')) line.remove_prefix(1);
    uint64_t size;
    if (!ParseInteger(line, CellKind::kUnsigned, 4, &size)) {
      *error = Format("line %zu: \"#row_size\" needs a number", lineIndex + 1);
      return false;
    }
    table->row_size = static_cast<uint32_t>(size);
  }
  if (lineIndex >= lines.size()) {
    *error = "no header line";
    return false;
  }

  uint32_t cellCount = 0;
  if (!lines[lineIndex].empty()) {
    uint32_t pending = 0;  // continuation cells still owed to the last column
    for (std::string_view cell : SplitTabs(lines[lineIndex])) {
      uint32_t index;
      if (pending > 0) {
        const uint32_t expected = table->columns.back().count - pending;
        if (!IsContinuation(cell, &index) || index != expected) {
          *error = Format("line %zu: column \"%s\" needs header cell \"[%u]\"", lineIndex + 1,
                          table->columns.back().name.c_str(), expected);
          return false;
        }
        --pending;
        continue;
      }
      DatColumnForm column;
      if (!ParseHeaderCell(cell, &column, error)) {
        *error = Format("line %zu: ", lineIndex + 1) + *error;
        return false;
      }
      pending = column.count > 0 ? column.count - 1 : 0;
      cellCount += column.count;
      table->columns.push_back(std::move(column));
    }
    if (pending > 0) {
      *error = Format("line %zu: column \"%s\" lacks %u header cells \"[i]\"", lineIndex + 1,
                      table->columns.back().name.c_str(), pending);
      return false;
    }
  }

  for (++lineIndex; lineIndex < lines.size(); ++lineIndex) {
    std::vector<std::string> row;
    if (cellCount > 0) {
      for (std::string_view cell : SplitTabs(lines[lineIndex])) row.emplace_back(cell);
    } else if (!lines[lineIndex].empty()) {
      row.emplace_back(lines[lineIndex]);
    }
    if (table->layout.on && row.size() == cellCount + 1 && row.back().substr(0, 4) == "pad=") {
      table->layout.row_pads.resize(table->rows.size() + 1);
      if (!DescriptionHexBytes(std::string_view(row.back()).substr(4), &table->layout.row_pads.back())) {
        *error = Format("line %zu: \"pad=\" needs pairs of hexadecimal digits", lineIndex + 1);
        return false;
      }
      row.pop_back();
    }
    if (row.size() != cellCount) {
      *error = Format("line %zu: %zu cells, the header has %u", lineIndex + 1, row.size(), cellCount);
      return false;
    }
    table->rows.push_back(std::move(row));
  }
  return true;
}

std::string DatFormatText(const DatTableForm& table) {
  std::string out;
  uint64_t sum = 0;
  for (const DatColumnForm& column : table.columns) sum += uint64_t{column.count} * DatElementSize(column.type);
  const DatLayout& layout = table.layout;
  if (layout.on) out += "#layout\n";
  if (table.row_size != 0 && table.row_size != sum) out += Format("#row_size %u\n", table.row_size);
  if (layout.on) {
    for (const std::string& text : layout.strings) out += "#string\t" + text + "\n";
    for (const std::string& text : layout.wide_strings) out += "#wide\t" + text + "\n";
    if (!layout.header_pad.empty()) {
      out += "#header_pad " + DescriptionHexText(layout.header_pad.data(), layout.header_pad.size()) + "\n";
    }
    if (layout.wide_pad != 0) out += "#wide_pad " + DescriptionHexText(&layout.wide_pad, 1) + "\n";
    if (!layout.trailing.empty()) {
      out += "#trailing " + DescriptionHexText(layout.trailing.data(), layout.trailing.size()) + "\n";
    }
  }
  bool first = true;
  for (const DatColumnForm& column : table.columns) {
    if (!first) out += '\t';
    first = false;
    out += EscapeHeaderPart(column.name, false);
    out += ':';
    out += EscapeHeaderPart(column.type, true);
    if (column.count != 1) out += Format("[%u]", column.count);
    for (uint32_t i = 1; i < column.count; ++i) out += Format("\t[%u]", i);
  }
  out += '\n';
  for (size_t r = 0; r < table.rows.size(); ++r) {
    const std::vector<std::string>& row = table.rows[r];
    for (size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out += '\t';
      out += row[i];
    }
    if (layout.on && r < layout.row_pads.size() && !layout.row_pads[r].empty()) {
      if (!row.empty()) out += '\t';
      out += "pad=" + DescriptionHexText(layout.row_pads[r].data(), layout.row_pads[r].size());
    }
    out += '\n';
  }
  return out;
}

bool DatWrite(const DatTableForm& table, std::vector<uint8_t>* out, std::string* error) {
  out->clear();
  uint64_t sum = 0;
  uint64_t cellCount = 0;
  if (table.columns.size() > UINT32_MAX) {
    *error = "too many columns";
    return false;
  }
  for (const DatColumnForm& column : table.columns) {
    if (column.count > 65535) {
      *error = "column \"" + column.name + "\": a count must be at most 65535";
      return false;
    }
    if (column.name.find('\0') != std::string::npos || column.type.find('\0') != std::string::npos) {
      *error = "a column name or type with a zero byte";
      return false;
    }
    sum += uint64_t{column.count} * DatElementSize(column.type);
    cellCount += column.count;
  }
  const uint64_t rowSize = table.row_size != 0 ? table.row_size : sum;
  if (sum > rowSize) {
    *error = Format("the columns take %" PRIu64 " bytes, more than the row size %" PRIu64, sum, rowSize);
    return false;
  }
  if (rowSize > UINT32_MAX || table.rows.size() > UINT32_MAX) {
    *error = "the table is too large";
    return false;
  }
  if (rowSize == 0 && !table.rows.empty()) {
    *error = "rows of 0 bytes: add a column or \"#row_size\"";
    return false;
  }

  AppendLe32(out, static_cast<uint32_t>(table.rows.size()));
  AppendLe32(out, static_cast<uint32_t>(rowSize));
  AppendLe32(out, static_cast<uint32_t>(table.columns.size()));
  for (const DatColumnForm& column : table.columns) {
    out->insert(out->end(), column.name.begin(), column.name.end());
    out->push_back(0);
    out->insert(out->end(), column.type.begin(), column.type.end());
    out->push_back(0);
    AppendLe16(out, static_cast<uint16_t>(column.count));
  }
  const DatLayout& layout = table.layout;
  const size_t headerGap = ((out->size() + 15) & ~size_t{15}) - out->size();
  if (layout.on && !layout.header_pad.empty()) {
    if (layout.header_pad.size() != headerGap) {
      *error = Format("\"#header_pad\" has %zu bytes, the gap before the rows %zu", layout.header_pad.size(), headerGap);
      return false;
    }
    out->insert(out->end(), layout.header_pad.begin(), layout.header_pad.end());
  } else {
    out->resize(out->size() + headerGap, 0);
  }

  StringPool<std::string> strings;
  StringPool<std::u16string> wides;
  std::string text;
  std::u16string wide;
  std::string reason;
  if (layout.on) {
    for (size_t i = 0; i < layout.strings.size(); ++i) {
      if (!Unescape8(layout.strings[i], &text, &reason)) {
        *error = Format("8-bit pool string %zu: %s", i, reason.c_str());
        return false;
      }
      strings.Append(text);
    }
    for (size_t i = 0; i < layout.wide_strings.size(); ++i) {
      if (!Unescape16(layout.wide_strings[i], &wide, &reason)) {
        *error = Format("UTF-16 pool string %zu: %s", i, reason.c_str());
        return false;
      }
      wides.Append(wide);
    }
  }
  // The highest label given by index, checked against the pool once it is whole.
  uint64_t highestLabel = 0;
  std::string highestLabelAt;
  const size_t rowsStart = out->size();
  for (size_t r = 0; r < table.rows.size(); ++r) {
    const std::vector<std::string>& row = table.rows[r];
    if (row.size() != cellCount) {
      *error = Format("row %zu: %zu cells, the columns have %" PRIu64, r + 1, row.size(), cellCount);
      return false;
    }
    const size_t rowStart = out->size();
    out->resize(rowStart + rowSize, 0);
    size_t cell = 0;
    uint64_t offset = 0;
    for (const DatColumnForm& column : table.columns) {
      const TypeInfo info = GetTypeInfo(column.type);
      for (uint32_t e = 0; e < column.count; ++e, ++cell, offset += info.size) {
        const std::string& value = row[cell];
        uint64_t bits = 0;
        bool ok = true;
        switch (info.kind) {
          case CellKind::kSigned:
          case CellKind::kUnsigned: ok = ParseInteger(value, info.kind, info.size, &bits); break;
          case CellKind::kFloat: ok = ParseFloat(value, info.size, &bits); break;
          case CellKind::kString:
          case CellKind::kWideString: {
            if (layout.on && !value.empty() && value[0] == '@') {
              ok = ParsePoolIndex(value, &bits);
              if (ok && column.type == "LABEL" && bits + 1 > highestLabel) {
                highestLabel = bits + 1;
                highestLabelAt = Format("row %zu, column \"%s\"", r + 1, column.name.c_str());
              }
              break;
            }
            const bool narrow = info.kind == CellKind::kString;
            if (narrow ? !Unescape8(value, &text, &reason) : !Unescape16(value, &wide, &reason)) {
              *error = Format("row %zu, column \"%s\": %s", r + 1, column.name.c_str(), reason.c_str());
              return false;
            }
            bits = narrow ? strings.Add(text) : wides.Add(wide);
            break;
          }
        }
        if (!ok) {
          *error = Format("row %zu, column \"%s\": \"%s\" is not a %s value", r + 1, column.name.c_str(),
                          value.c_str(), column.type.c_str());
          return false;
        }
        for (uint32_t b = 0; b < info.size; ++b) (*out)[rowStart + offset + b] = static_cast<uint8_t>(bits >> (8 * b));
      }
    }
  }

  if (strings.size() > 65535 || wides.size() > 65535) {
    *error = "more than 65535 strings in a pool";
    return false;
  }
  if (highestLabel > strings.size()) {
    // The reader refuses a label beyond the pool.
    *error = Format("%s: label @%" PRIu64 " is beyond the 8-bit pool of %zu strings", highestLabelAt.c_str(),
                    highestLabel - 1, strings.size());
    return false;
  }
  if (layout.on && layout.row_pads.size() > table.rows.size()) {
    *error = "row padding for more rows than the table has";
    return false;
  }
  for (size_t r = 0; layout.on && r < layout.row_pads.size(); ++r) {
    const std::vector<uint8_t>& pad = layout.row_pads[r];
    if (pad.empty()) continue;
    if (pad.size() != rowSize - sum) {
      *error = Format("row %zu: \"pad=\" has %zu bytes, the row has %" PRIu64 " after its columns", r + 1, pad.size(),
                      rowSize - sum);
      return false;
    }
    std::copy(pad.begin(), pad.end(), out->begin() + static_cast<std::ptrdiff_t>(rowsStart + r * rowSize + sum));
  }

  AppendLe16(out, static_cast<uint16_t>(strings.size()));
  AppendLe16(out, static_cast<uint16_t>(wides.size()));
  for (const std::string& s : strings.entries()) {
    out->insert(out->end(), s.begin(), s.end());
    out->push_back(0);
  }
  const bool widePadded = wides.size() > 0 && (out->size() & 1) != 0;
  if (layout.on && layout.wide_pad != 0 && !widePadded) {
    *error = "\"#wide_pad\" where the UTF-16 pool needs no pad byte";
    return false;
  }
  if (widePadded) out->push_back(layout.on ? layout.wide_pad : 0);
  for (const std::u16string& s : wides.entries()) {
    for (char16_t u : s) AppendLe16(out, static_cast<uint16_t>(u));
    AppendLe16(out, 0);
  }
  if (layout.on) out->insert(out->end(), layout.trailing.begin(), layout.trailing.end());
  return true;
}

bool DatBuildFromText(std::string_view text, std::vector<uint8_t>* out, std::string* error) {
  DatTableForm table;
  return DatParseText(text, &table, error) && DatWrite(table, out, error);
}
