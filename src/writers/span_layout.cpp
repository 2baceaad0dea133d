#include "writers/span_layout.h"

#include <algorithm>
#include <cstring>

#include "writers/crilayla_compressor.h"
#include "writers/description_text.h"
#include "writers/lz8_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Bytes a line, and the shortest zero run told as a count (shorter runs read
// better among their neighbours).
constexpr size_t kLineBytes = 32;
constexpr size_t kZeroRun = 16;
// Larger claims are typing errors, not files.
constexpr uint64_t kMaxZeros = 0xFFFFFFFFull;

const char* CoderName(SpanCoder coder) {
  switch (coder) {
    case SpanCoder::kLayla:
      return "layla";
    case SpanCoder::kLz:
      return "lz";
    case SpanCoder::kRaw:
      break;
  }
  return "raw";
}

bool CoderOfName(std::string_view name, SpanCoder* coder) {
  for (SpanCoder c : {SpanCoder::kRaw, SpanCoder::kLayla, SpanCoder::kLz}) {
    if (name == CoderName(c)) {
      *coder = c;
      return true;
    }
  }
  return false;
}

// Bytes [from, to) as "bytes" and "zeros" lines.
void AppendBytes(const uint8_t* file, size_t from, size_t to, std::string* text) {
  size_t at = from;
  while (at < to) {
    size_t zeros = 0;
    while (at + zeros < to && file[at + zeros] == 0) ++zeros;
    if (zeros >= kZeroRun || (zeros > 0 && at + zeros == to && at == from)) {
      *text += "zeros " + std::to_string(zeros) + "\n";
      at += zeros;
      continue;
    }
    // Up to a line's worth, stopping before a zero run worth its own line.
    size_t end = at;
    while (end < to && end - at < kLineBytes) {
      size_t run = 0;
      while (end + run < to && file[end + run] == 0 && run < kZeroRun) ++run;
      if (run >= kZeroRun) break;
      end += run == 0 ? 1 : run;
    }
    end = std::min(end, at + kLineBytes);
    *text += "bytes " + DescriptionHexText(file + at, end - at) + "\n";
    at = end;
  }
}

// A label as one comment line: names from the file may hold any byte.
std::string CommentText(const std::string& label) {
  std::string out = label;
  for (char& c : out) {
    if (c < ' ' || c > '~') c = '?';
  }
  return out;
}

}  // namespace

bool SpanPlainPath(std::string_view path) {
  if (path.empty() || path.size() > 4096) return false;
  size_t start = 0;
  while (true) {
    const size_t slash = path.find('/', start);
    const std::string_view part = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (const char c : part) {
      if (c <= ' ' || c > '~' || c == '"' || c == '\\') return false;
    }
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

Bytes SpanCode(SpanCoder coder, const Bytes& data) {
  Bytes out;
  switch (coder) {
    case SpanCoder::kRaw:
      out = data;
      break;
    case SpanCoder::kLayla:
      if (!CrilaylaCompress(data.data(), data.size(), &out)) out.clear();
      break;
    case SpanCoder::kLz:
      if (!Lz8Encode(data.data(), data.size(), &out)) out.clear();
      break;
  }
  return out;
}

std::string SpanLayoutText(const uint8_t* file, size_t size, std::vector<SpanEntry> entries,
                           const std::vector<SpanMark>& marks) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const SpanEntry& a, const SpanEntry& b) { return a.offset < b.offset; });
  std::vector<SpanMark> sortedMarks(marks);
  std::stable_sort(sortedMarks.begin(), sortedMarks.end(),
                   [](const SpanMark& a, const SpanMark& b) { return a.offset < b.offset; });
  size_t mark = 0;
  std::string text;
  size_t at = 0;
  // Bytes up to `to`, each mark's comment where it falls.
  const auto bytesTo = [&](size_t to) {
    while (at < to || (mark < sortedMarks.size() && sortedMarks[mark].offset <= at)) {
      while (mark < sortedMarks.size() && sortedMarks[mark].offset <= at) {
        if (sortedMarks[mark].offset == at) text += "# " + CommentText(sortedMarks[mark].label) + "\n";
        ++mark;
      }
      if (at >= to) break;
      size_t end = to;
      if (mark < sortedMarks.size() && sortedMarks[mark].offset < end) end = size_t(sortedMarks[mark].offset);
      AppendBytes(file, at, end, &text);
      at = end;
    }
  };
  for (const SpanEntry& entry : entries) {
    if (entry.contents == nullptr || entry.stored_size == 0 || entry.offset < at || entry.offset > size ||
        entry.stored_size > size - entry.offset || !SpanPlainPath(entry.path)) {
      continue;
    }
    const Bytes again = SpanCode(entry.coder, *entry.contents);
    if (again.size() != entry.stored_size || !std::equal(again.begin(), again.end(), file + entry.offset)) continue;
    bytesTo(size_t(entry.offset));
    text += std::string("file ") + CoderName(entry.coder) + " " + std::to_string(entry.stored_size) + " " +
            entry.path + "\n";
    at = size_t(entry.offset + entry.stored_size);
  }
  bytesTo(size);
  return text;
}

bool SpanLayoutBuild(std::string_view layout, const SpanFileReader& read, std::vector<uint8_t>* out,
                     std::vector<std::string>* paths, std::string* error) {
  Bytes file;
  int lineNumber = 0;
  const auto fail = [&](const std::string& reason) {
    *error = "line " + std::to_string(lineNumber) + ": " + reason;
    return false;
  };
  if (paths != nullptr) paths->clear();
  std::string_view line;
  while (DescriptionNextLine(&layout, &line)) {
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    const size_t space = line.find(' ');
    const std::string_view word = line.substr(0, space);
    const std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    if (word == "bytes") {
      Bytes bytes;
      if (!DescriptionHexBytes(rest, &bytes)) return fail("bytes takes pairs of hexadecimal digits");
      file.insert(file.end(), bytes.begin(), bytes.end());
    } else if (word == "zeros") {
      uint64_t count = 0;
      if (!DescriptionNumber(std::string(rest), kMaxZeros, &count)) return fail("zeros takes a count");
      file.resize(file.size() + size_t(count), 0);
    } else if (word == "file") {
      const size_t coderEnd = rest.find(' ');
      const size_t sizeEnd = coderEnd == std::string_view::npos ? coderEnd : rest.find(' ', coderEnd + 1);
      SpanCoder coder = SpanCoder::kRaw;
      uint64_t size = 0;
      if (sizeEnd == std::string_view::npos || !CoderOfName(rest.substr(0, coderEnd), &coder) ||
          !DescriptionNumber(std::string(rest.substr(coderEnd + 1, sizeEnd - coderEnd - 1)), kMaxZeros, &size)) {
        return fail("file takes raw, layla or lz, the stored size and a path");
      }
      const std::string path(rest.substr(sizeEnd + 1));
      if (!SpanPlainPath(path)) return fail("\"" + path + "\" is not a plain relative path");
      Bytes data;
      std::string reason;
      if (!read(path, &data, &reason)) return fail(reason);
      const Bytes stored = SpanCode(coder, data);
      if (stored.size() != size || (coder != SpanCoder::kRaw && stored.empty() && size != 0)) {
        return fail(path + " gives " + std::to_string(stored.size()) + " stored bytes, the layout " +
                    std::to_string(size) + " (changed files build without a layout)");
      }
      file.insert(file.end(), stored.begin(), stored.end());
      if (paths != nullptr) paths->push_back(path);
    } else {
      return fail("expected bytes, zeros or file, not \"" + std::string(word) + "\"");
    }
  }
  *out = std::move(file);
  return true;
}
