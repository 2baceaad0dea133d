#pragma once
// The layout of a package image (".ktc", files/package_index.h) as spans
// (writers/span_layout.h), kept beside its unpacked entries so that packing
// them again gives the same image, whoever wrote it: the header and every
// record as they lie (the bytes the reader skips, name padding, alignment
// shifts, the order of the records, duplicate names), each entry's bytes
// stored or LZ-coded by our encoder as the image has them, and bytes for
// everything else (streams another encoder made, stored bytes past an
// entry's size, bytes after the last record). Separate files stay beside the
// package as they are.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "writers/span_layout.h"

struct KtcLayoutFile {
  std::string path;  // "dir/sub/name"
  std::vector<uint8_t> data;
};

// Reads `image` with the package reader's checks and gives its stored and LZ
// entries (those with plain, distinct paths) and its layout. False with a
// one-line reason when the reader refuses it.
bool KtcUnpackWithLayout(const uint8_t* image, size_t size, std::vector<KtcLayoutFile>* files, std::string* layout,
                         std::string* error);

// Packs the image `layout` tells, taking its files through `read`. False with
// "line N: ..." for a fault in the layout, or a reason when the result is no
// image the reader takes.
bool KtcPackWithLayout(std::string_view layout, const SpanFileReader& read, std::vector<uint8_t>* out,
                       std::string* error);
