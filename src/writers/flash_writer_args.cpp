// The words of the flash description's text form (flash_writer_args.h).
#include "writers/flash_writer_args.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "writers/description_text.h"

namespace {

// A quoted string starting at text[*i] == '"'.
bool ReadQuoted(std::string_view text, size_t* i, std::string* out, std::string* reason) {
  ++*i;
  while (*i < text.size()) {
    const char c = text[(*i)++];
    if (c == '"') return true;
    if (c != '\\') {
      *out += c;
      continue;
    }
    if (*i >= text.size()) break;
    const char e = text[(*i)++];
    switch (e) {
      case '\\': *out += '\\'; break;
      case '"': *out += '"'; break;
      case 'n': *out += '\n'; break;
      case 'r': *out += '\r'; break;
      case 't': *out += '\t'; break;
      case 'x': {
        const int high = *i < text.size() ? DescriptionHexDigit(text[*i]) : -1;
        const int low = *i + 1 < text.size() ? DescriptionHexDigit(text[*i + 1]) : -1;
        if (high < 0 || low < 0) {
          *reason = "\\x needs two hexadecimal digits";
          return false;
        }
        *out += char(high * 16 + low);
        *i += 2;
        break;
      }
      default:
        *reason = std::string("unknown escape \\") + e;
        return false;
    }
  }
  *reason = "a string without its closing quote";
  return false;
}

}  // namespace

bool FlashTokenizeLine(std::string_view text, std::vector<FlashTextToken>* tokens, std::string* reason) {
  size_t i = 0;
  while (true) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
    if (i >= text.size() || text[i] == '#') return true;
    FlashTextToken token;
    if (text[i] == '"') {
      token.quoted = true;
      if (!ReadQuoted(text, &i, &token.value, reason)) return false;
    } else {
      size_t start = i;
      while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '=' &&
             text[i] != '"' && text[i] != '#')
        ++i;
      std::string word(text.substr(start, i - start));
      if (i < text.size() && text[i] == '=') {
        if (word.empty()) {
          *reason = "'=' without a field name";
          return false;
        }
        token.keyed = true;
        token.key = word;
        ++i;
        if (i < text.size() && text[i] == '"') {
          token.quoted = true;
          if (!ReadQuoted(text, &i, &token.value, reason)) return false;
        } else {
          start = i;
          while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '#') ++i;
          token.value = std::string(text.substr(start, i - start));
        }
      } else if (word.empty()) {
        *reason = "a quote inside a word";
        return false;
      } else {
        token.value = word;
      }
    }
    if (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '#') {
      *reason = "no blank after \"" + (token.keyed ? token.key + "=" : "") + token.value + "\"";
      return false;
    }
    tokens->push_back(std::move(token));
  }
}

// A word that names an element (a reference's value, or a positional word).
bool FlashIsNameValue(const FlashTextToken& token) {
  if (token.quoted || token.value.empty()) return false;
  const unsigned char first = static_cast<unsigned char>(token.value[0]);
  if (!(std::isalpha(first) || first == '_')) return false;
  for (char c : token.value) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  }
  return true;
}
bool FlashIsName(const FlashTextToken& token) { return !token.keyed && FlashIsNameValue(token); }

bool FlashParseInteger(const std::string& text, int64_t low, int64_t high, int64_t* out) {
  if (text.empty()) return false;
  const bool negative = text[0] == '-';
  const std::string digits = negative ? text.substr(1) : text;
  if (digits.empty() || !std::isxdigit(static_cast<unsigned char>(digits[0]))) return false;
  const bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
  errno = 0;
  char* end = nullptr;
  const unsigned long long magnitude = std::strtoull(digits.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
  if (errno != 0 || end == nullptr || *end != '\0' || magnitude > (1ull << 40)) return false;
  const int64_t value = negative ? -int64_t(magnitude) : int64_t(magnitude);
  if (value < low || value > high) return false;
  *out = value;
  return true;
}

bool FlashParseDouble(const std::string& text, double* out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (errno != 0 || end == nullptr || *end != '\0' || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

bool FlashParseHex(const std::string& text, std::vector<uint8_t>* out) { return DescriptionHexBytes(text, out); }
