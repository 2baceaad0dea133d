#include "writers/description_text.h"

#include <cstdlib>

bool DescriptionLines::Next(std::vector<std::string>* words) {
  words->clear();
  while (std::getline(lines_, text_)) {
    ++line_;
    if (!text_.empty() && text_.back() == '\r') text_.pop_back();
    std::istringstream in(text_.substr(0, text_.find('#')));
    for (std::string word; in >> word;) words->push_back(word);
    if (!words->empty()) return true;
  }
  return false;
}

bool DescriptionLines::Fail(std::string* error, const std::string& reason) const {
  if (error != nullptr) *error = "line " + std::to_string(line_) + ": " + reason;
  return false;
}

int DescriptionHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool DescriptionNextLine(std::string_view* text, std::string_view* line) {
  if (text->empty()) return false;
  const size_t end = text->find('\n');
  *line = text->substr(0, end);
  text->remove_prefix(end == std::string_view::npos ? text->size() : end + 1);
  if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
  return true;
}

std::string DescriptionHexText(const uint8_t* data, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
  }
  return out;
}

bool DescriptionHexBytes(std::string_view text, std::vector<uint8_t>* out) {
  if (text.size() % 2 != 0) return false;
  out->clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = DescriptionHexDigit(text[i]), low = DescriptionHexDigit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    out->push_back(uint8_t(high * 16 + low));
  }
  return true;
}

bool DescriptionNumber(const std::string& text, uint64_t limit, uint64_t* out) {
  if (text.empty()) return false;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const int base = hex ? 16 : 10;
  uint64_t value = 0;
  for (size_t i = hex ? 2 : 0; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return false;
    }
    // A digit above the limit would wrap the subtraction below.
    if (static_cast<uint64_t>(digit) > limit ||
        value > (limit - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base))
      return false;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
  }
  *out = value;
  return true;
}

bool DescriptionFloat(const std::string& text, float* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const float value = std::strtof(text.c_str(), &end);
  if (end == nullptr || *end != '\0') return false;
  *out = value;
  return true;
}

bool DescriptionKey(const std::string& word, std::string* key, std::string* value) {
  const size_t at = word.find('=');
  if (at == std::string::npos) return false;
  *key = word.substr(0, at);
  *value = word.substr(at + 1);
  return true;
}
