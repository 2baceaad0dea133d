#pragma once
// The words of the flash description's text form (writers/flash_writer_text.h):
// a line split into positional words and "key=value" fields, and the checked
// reading of numbers, hexadecimal bytes, colours and names. Every error names
// its line.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kernel/byte_order.h"

struct FlashTextToken {
  std::string key;    // keyed tokens: the part before '='
  std::string value;  // the word, or the part after '=' (escapes resolved)
  bool keyed = false;
  bool quoted = false;
};

struct FlashTextLine {
  int32_t number = 0;
  std::vector<FlashTextToken> tokens;
};

// Splits one line into its words; false with a reason (an open quote, a bad escape).
bool FlashTokenizeLine(std::string_view text, std::vector<FlashTextToken>* tokens, std::string* reason);
// A word that names an element: it starts with a letter or '_' (a reference's
// value, or a positional word); FlashIsName also wants it positional.
bool FlashIsNameValue(const FlashTextToken& token);
bool FlashIsName(const FlashTextToken& token);
// Decimal or 0x-hexadecimal, optionally negative, within [low, high].
bool FlashParseInteger(const std::string& text, int64_t low, int64_t high, int64_t* out);
// A finite decimal.
bool FlashParseDouble(const std::string& text, double* out);
// Pairs of hexadecimal digits.
bool FlashParseHex(const std::string& text, std::vector<uint8_t>* out);

// The words of one statement after its keyword; every one must be used.
class FlashWriterArgs {
 public:
  FlashWriterArgs(const FlashTextLine& line, size_t first, std::string* error) : line_(line.number), error_(error) {
    for (size_t i = first; i < line.tokens.size(); ++i) {
      if (line.tokens[i].keyed) {
        keyed_.push_back({line.tokens[i], false});
      } else {
        positional_.push_back({line.tokens[i], false});
      }
    }
  }

  bool Fail(const std::string& reason) const {
    *error_ = "line " + std::to_string(line_) + ": " + reason;
    return false;
  }
  int32_t line() const { return line_; }

  // Positional word i (marked used), or null.
  const FlashTextToken* Positional(size_t i) {
    if (i >= positional_.size()) return nullptr;
    positional_[i].second = true;
    return &positional_[i].first;
  }
  size_t PositionalCount() const { return positional_.size(); }
  const FlashTextToken* Peek(size_t i) const { return i < positional_.size() ? &positional_[i].first : nullptr; }
  // A bare word anywhere among the positionals.
  bool Flag(const char* word) {
    for (auto& p : positional_) {
      if (!p.first.quoted && p.first.value == word) {
        p.second = true;
        return true;
      }
    }
    return false;
  }
  // The keyed token `key`, or null; a key given twice is an error (Check reports it).
  const FlashTextToken* Key(const char* key) {
    const FlashTextToken* found = nullptr;
    for (auto& k : keyed_) {
      if (k.first.key != key) continue;
      if (found != nullptr) twice_ = key;
      found = &k.first;
      k.second = true;
    }
    return found;
  }

  // Missing optional fields leave `out` alone.
  template <typename T>
  bool Int(const char* key, int64_t low, int64_t high, T* out, bool required = false) {
    const FlashTextToken* token = Key(key);
    if (token == nullptr) return required ? Fail(std::string("the field ") + key + "= is missing") : true;
    int64_t value = 0;
    if (!FlashParseInteger(token->value, low, high, &value))
      return Fail(std::string(key) + "=" + token->value + ": not a number from " + std::to_string(low) + " to " +
                  std::to_string(high));
    *out = T(value);
    return true;
  }
  // A decimal kept as value x divisor, rounded.
  bool Fixed(const char* key, int32_t divisor, std::optional<int32_t>* out) {
    const FlashTextToken* token = Key(key);
    if (token == nullptr) return true;
    double value = 0;
    if (!FlashParseDouble(token->value, &value) || std::fabs(value * divisor) > 2147483647.0)
      return Fail(std::string(key) + "=" + token->value + ": not a number that fits");
    *out = int32_t(std::llround(value * divisor));
    return true;
  }
  bool Hex(const char* key, std::vector<uint8_t>* out) {
    const FlashTextToken* token = Key(key);
    if (token == nullptr) return true;
    if (!FlashParseHex(token->value, out)) return Fail(std::string(key) + "=: not pairs of hexadecimal digits");
    return true;
  }
  bool Color(const char* key, uint32_t* out) {
    const FlashTextToken* token = Key(key);
    if (token == nullptr) return true;
    std::vector<uint8_t> bytes;
    if (token->value.size() != 8 || !FlashParseHex(token->value, &bytes))
      return Fail(std::string(key) + "=" + token->value + ": not a colour RRGGBBAA");
    *out = ReadBe32(bytes.data());
    return true;
  }
  bool String(const char* key, std::string* out) {
    const FlashTextToken* token = Key(key);
    if (token != nullptr) *out = token->value;
    return true;
  }
  // Floats separated by commas, exactly `count` of them.
  bool Floats(const char* key, float* out, size_t count) {
    const FlashTextToken* token = Key(key);
    if (token == nullptr) return true;
    std::string rest = token->value;
    for (size_t i = 0; i < count; ++i) {
      const size_t comma = rest.find(',');
      const std::string part = rest.substr(0, comma);
      double value = 0;
      if (!FlashParseDouble(part, &value) || (comma == std::string::npos) != (i + 1 == count))
        return Fail(std::string(key) + "=" + token->value + ": not " + std::to_string(count) + " numbers X,Y" +
                    (count == 3 ? ",Z" : ""));
      out[i] = float(value);
      rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    }
    return true;
  }

  // Every word used, no key twice.
  bool Check() const {
    if (!twice_.empty()) return Fail("the field " + twice_ + "= is given twice");
    for (const auto& k : keyed_) {
      if (!k.second) return Fail("unknown field " + k.first.key + "=");
    }
    for (const auto& p : positional_) {
      if (!p.second) return Fail("unexpected word \"" + p.first.value + "\"");
    }
    return true;
  }

 private:
  int32_t line_;
  std::string* error_;
  std::vector<std::pair<FlashTextToken, bool>> keyed_;
  std::vector<std::pair<FlashTextToken, bool>> positional_;
  std::string twice_;
};
