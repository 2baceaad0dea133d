#pragma once
// The text form of a text-table image that builds back to the same bytes:
// the plain form (writers/stx_writer.h) when our writer lays the table out
// that way, else the laid-out form, which says where everything lies:
//
//   #layout
//   #size 88                   the image's size
//   #header 5354585400000000…  its first 12 bytes (which the game skips)
//   #entries 24 12             the entry array's offset and entry size
//   #last -2                   only without entries: the header's last index
//   100	@48	Hello             id, text offset, text
//   101	@48:0000beef	Hello     the same text again; the entry's bytes after its first 8
//   #bytes 80 deadbeef         bytes nothing else lays (zeros are left out)
//
// Entries come in file order; texts may be shared, stored twice, in any
// order, even inside other parts: every byte laid twice must agree. The
// build refuses what the game's reader refuses, with its reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "writers/stx_writer.h"

// False with a one-line reason when the reader refuses the image. The plain
// form does not say its entry size: `buildWith` receives the options that
// build it back (the image's entry size, which `q7tool stx build
// --entry-size` takes).
bool StxDumpImage(const uint8_t* image, size_t size, std::string* text, StxWriterOptions* buildWith,
                  std::string* error);

// True when `text` is in the laid-out form (its first line is "#layout").
bool StxIsLaidOut(std::string_view text);

// Builds either form; the plain one with `options`. Errors name the line.
bool StxBuildFromText(std::string_view text, const StxWriterOptions& options, std::vector<uint8_t>* out,
                      std::string* error);
