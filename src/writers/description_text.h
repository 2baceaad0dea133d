#pragma once
// The small line-based text descriptions that q7tool's builders read (cue
// sheets, settings files): one statement a line, '#' starts a comment, words
// separated by blanks, numbers decimal or 0x-hexadecimal, "key=value" options.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

class DescriptionLines {
 public:
  explicit DescriptionLines(const std::string& text) : lines_(text) {}
  // The next line with words (comments and blank lines skipped); false at the end.
  bool Next(std::vector<std::string>* words);
  // 1-based number of the line Next returned.
  int32_t line() const { return line_; }
  // That line as written (without its line end), comments included.
  const std::string& text() const { return text_; }
  // "line N: <reason>" into `error`; returns false.
  bool Fail(std::string* error, const std::string& reason) const;

 private:
  std::istringstream lines_;
  std::string text_;
  int32_t line_ = 0;
};

// The value of one hexadecimal digit, either case; -1 for any other character.
int DescriptionHexDigit(char c);
// Takes the next line off `text` into `line` (without its LF or CR LF);
// false when `text` is empty.
bool DescriptionNextLine(std::string_view* text, std::string_view* line);
// Bytes as pairs of lower-case hexadecimal digits, and back (false for an
// odd count or a character that is not a digit).
std::string DescriptionHexText(const uint8_t* data, size_t size);
bool DescriptionHexBytes(std::string_view text, std::vector<uint8_t>* out);
// A decimal or 0x-hexadecimal number no larger than `limit`.
bool DescriptionNumber(const std::string& text, uint64_t limit, uint64_t* out);
// A whole word as a float.
bool DescriptionFloat(const std::string& text, float* out);
// "key=value" into its parts; false when the word has no '='.
bool DescriptionKey(const std::string& word, std::string* key, std::string* value);
