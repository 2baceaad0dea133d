#pragma once
// A container file told as spans in file order, so that building it again
// gives the same bytes whoever wrote it: the bytes between entries (headers,
// tables, padding, gaps) kept as they lie, and each entry's stored bytes taken
// from its unpacked file beside the layout, as they are or coded again by our
// own coder where that gives the same bytes. A text, one statement a line:
//
//   # ...                      a comment (what the next bytes are)
//   bytes HEX                  bytes as they lie
//   zeros N                    N zero bytes
//   file CODER SIZE PATH       the file PATH, stored as CODER makes it: SIZE bytes
//
// CODER is "raw" (the file's bytes), "layla" (our CRILAYLA compressor) or "lz"
// (our package LZ encoder). An entry whose stored bytes our coder does not make
// again, whose path is not plain, or that another entry's bytes cover, stays
// as bytes. SIZE is checked when building: a layout is for files as they were
// unpacked (changed files build without one).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class SpanCoder : int32_t { kRaw, kLayla, kLz };

struct SpanEntry {
  uint64_t offset = 0;  // of the stored bytes in the file
  uint64_t stored_size = 0;
  std::string path;                                // the unpacked file beside the layout
  const std::vector<uint8_t>* contents = nullptr;  // its bytes (null: none, the span stays bytes)
  SpanCoder coder = SpanCoder::kRaw;               // how the stored bytes were made from them
};

// A comment placed before the byte at `offset` (a header, a table).
struct SpanMark {
  uint64_t offset = 0;
  std::string label;
};

// A path that may name a file beside the layout: relative, components of
// printable ASCII without blanks, quotes or backslashes, none empty, "." or "..".
bool SpanPlainPath(std::string_view path);

// The layout of `file` (every byte accounted for). `entries` may overlap and
// come in any order; an entry that overlaps one before it in the file stays
// inside that one's bytes.
std::string SpanLayoutText(const uint8_t* file, size_t size, std::vector<SpanEntry> entries,
                           const std::vector<SpanMark>& marks);

// Reads a file named by the layout (false with a reason).
using SpanFileReader = std::function<bool(const std::string& path, std::vector<uint8_t>* out, std::string* error)>;

// Builds the bytes a layout tells. False with "line N: ..." for a fault in the
// layout or a file that does not give the size it names. `paths` (may be null)
// receives the files the layout took.
bool SpanLayoutBuild(std::string_view layout, const SpanFileReader& read, std::vector<uint8_t>* out,
                     std::vector<std::string>* paths, std::string* error);

// The stored bytes `coder` makes of `data` (empty when it cannot).
std::vector<uint8_t> SpanCode(SpanCoder coder, const std::vector<uint8_t>& data);
