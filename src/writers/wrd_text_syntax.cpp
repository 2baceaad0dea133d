#include "writers/wrd_text_syntax.h"

#include "kernel/byte_order.h"
#include "writers/description_text.h"
#include "writers/stx_writer.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The length of the UTF-8 sequence at s[i] (0 when the bytes there are none).
size_t Utf8Length(std::string_view s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (c >= 0xF5 || n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  }
  // Overlong forms and surrogates are not UTF-8.
  const unsigned char d = static_cast<unsigned char>(s[i + 1]);
  if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d >= 0xA0) || (c == 0xF0 && d < 0x90) || (c == 0xF4 && d >= 0x90)) {
    return 0;
  }
  return n;
}

}  // namespace

bool WrdTokenize(std::string_view line, std::vector<WrdToken>* tokens, std::string* reason) {
  tokens->clear();
  size_t at = 0;
  while (at < line.size()) {
    const char c = line[at];
    if (IsBlank(c)) {
      ++at;
    } else if (c == ';') {
      break;
    } else if (c == '"') {
      const size_t start = ++at;
      while (at < line.size() && line[at] != '"') at += line[at] == '\\' ? 2 : 1;
      if (at >= line.size()) {
        *reason = "unterminated string";
        return false;
      }
      tokens->push_back({line.substr(start, at - start), true});
      ++at;
      if (at < line.size() && !IsBlank(line[at]) && line[at] != ';') {
        *reason = "a blank must follow a quoted string";
        return false;
      }
    } else {
      const size_t start = at;
      while (at < line.size() && !IsBlank(line[at]) && line[at] != ';' && line[at] != '"') ++at;
      if (at < line.size() && line[at] == '"') {
        *reason = "a quote inside a word";
        return false;
      }
      tokens->push_back({line.substr(start, at - start), false});
    }
  }
  return true;
}

bool WrdDecodeName(const WrdToken& token, bool allow_nul, std::string* out, std::string* reason) {
  out->clear();
  // Names end at their NUL in the image.
  if (token.source.find('\0') != std::string_view::npos) {
    *reason = "a NUL byte in a name";
    return false;
  }
  if (!token.quoted) {
    out->assign(token.source);
    return true;
  }
  const std::string_view s = token.source;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out->push_back(s[i]);
      continue;
    }
    const char e = i + 1 < s.size() ? s[i + 1] : '\0';
    ++i;
    switch (e) {
      case '"': out->push_back('"'); break;
      case '\\': out->push_back('\\'); break;
      case 'n': out->push_back('\n'); break;
      case 't': out->push_back('\t'); break;
      case 'r': out->push_back('\r'); break;
      case 'x': {
        const int high = i + 1 < s.size() ? DescriptionHexDigit(s[i + 1]) : -1;
        const int low = i + 2 < s.size() ? DescriptionHexDigit(s[i + 2]) : -1;
        if (high < 0 || low < 0 || (!allow_nul && high == 0 && low == 0)) {
          *reason = allow_nul ? "\\x takes two hexadecimal digits" : "\\x takes two hexadecimal digits, not 00";
          return false;
        }
        out->push_back(static_cast<char>(high * 16 + low));
        i += 2;
        break;
      }
      default:
        *reason = std::string("unknown escape \\") + e;
        return false;
    }
  }
  return true;
}

bool WrdDecodeUtf16(const WrdToken& token, std::u16string* out, std::string* reason) {
  out->clear();
  const std::string_view s = token.source;
  size_t plain = 0;  // start of the run of characters without escapes
  auto flush = [&](size_t end) {
    std::u16string run;
    if (!StxUtf8ToUtf16(s.substr(plain, end - plain), &run)) {
      *reason = "not valid UTF-8";
      return false;
    }
    out->append(run);
    return true;
  };
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') continue;
    if (!flush(i)) return false;
    const char e = i + 1 < s.size() ? s[i + 1] : '\0';
    i += 1;
    switch (e) {
      case '"': out->push_back(u'"'); break;
      case '\\': out->push_back(u'\\'); break;
      case 'n': out->push_back(u'\n'); break;
      case 't': out->push_back(u'\t'); break;
      case 'r': out->push_back(u'\r'); break;
      case 'u': {
        uint32_t unit = 0;
        for (int k = 1; k <= 4; ++k) {
          const int digit = i + k < s.size() ? DescriptionHexDigit(s[i + k]) : -1;
          if (digit < 0) {
            *reason = "\\u takes four hexadecimal digits";
            return false;
          }
          unit = unit << 4 | uint32_t(digit);
        }
        out->push_back(static_cast<char16_t>(unit));
        i += 4;
        break;
      }
      default:
        *reason = std::string("unknown escape \\") + e;
        return false;
    }
    plain = i + 1;
  }
  return flush(s.size());
}

bool WrdParseNumber(const WrdToken& token, int64_t minimum, int64_t maximum, int64_t* value) {
  if (token.quoted) return false;
  std::string_view s = token.source;
  bool negative = false;
  if (!s.empty() && s[0] == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return false;
  int64_t number = 0;
  for (char c : s) {
    const int digit = DescriptionHexDigit(c);
    if (digit < 0 || digit >= base) return false;
    number = number * base + digit;
    if (number > 0x100000000LL) break;  // out of range either way; keep it from growing
  }
  if (negative) number = -number;
  if (number < minimum || number > maximum) return false;
  *value = number;
  return true;
}

void WrdPutU16(std::vector<uint8_t>* out, uint16_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

void WrdPutU32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

int WrdPrefixBytes(uint32_t length) { return length < 0x80 ? 1 : length < 0x4000 ? 2 : 3; }

void WrdPutPrefix(std::vector<uint8_t>* out, uint32_t length, int bytes) {
  if (bytes == 0) bytes = WrdPrefixBytes(length);
  for (int i = 0; i < bytes; ++i) {
    const uint8_t group = static_cast<uint8_t>(length >> (7 * i) & 0x7F);
    out->push_back(i + 1 < bytes ? static_cast<uint8_t>(0x80 | group) : group);
  }
}

void WrdAppendHex(std::string* out, uint32_t value, int digits) {
  static const char kHex[] = "0123456789ABCDEF";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out->push_back(kHex[(value >> shift) & 0xF]);
}

void WrdAppendName(std::string* out, std::string_view s) {
  // '@' starts an index in a laid-out file, so a name that starts with it is quoted.
  bool bare = !s.empty() && s[0] != '@';
  for (size_t i = 0; i < s.size() && bare; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c <= 0x20 || c == 0x7F || c == '"' || c == ';' || c == '\\') bare = false;
    if (c >= 0x80) {
      const size_t n = Utf8Length(s, i);
      if (n == 0) bare = false;
      else i += n - 1;
    }
  }
  if (bare) {
    out->append(s);
    return;
  }
  out->push_back('"');
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t n = c >= 0x80 ? Utf8Length(s, i) : 1;
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(char(c));
    } else if (c < 0x20 || c == 0x7F || n == 0) {
      out->append("\\x");
      WrdAppendHex(out, c, 2);
    } else {
      out->append(s.substr(i, n));
      i += n - 1;
    }
  }
  out->push_back('"');
}

void WrdAppendUtf16(std::string* out, const uint8_t* bytes, uint32_t length) {
  std::u16string units;
  for (uint32_t i = 0; i + 1 < length; i += 2) units.push_back(char16_t(ReadLe16(bytes + i)));
  out->push_back('"');
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    const bool high = u >= 0xD800 && u <= 0xDBFF;
    const bool low = u >= 0xDC00 && u <= 0xDFFF;
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      out->append(StxUtf16ToUtf8(units.substr(i, 2)));
      ++i;
    } else if (u == u'"' || u == u'\\') {
      out->push_back('\\');
      out->push_back(char(u));
    } else if (u == u'\n') {
      out->append("\\n");
    } else if (u < 0x20 || u == 0x7F || high || low) {
      out->append("\\u");
      WrdAppendHex(out, u, 4);
    } else {
      out->append(StxUtf16ToUtf8(units.substr(i, 1)));
    }
  }
  out->push_back('"');
}
