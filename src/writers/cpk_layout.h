#pragma once
// The layout of a CPK archive (formats/cpk_archive.h) as spans
// (writers/span_layout.h), kept beside its unpacked entries so that packing
// them again gives the same archive, whoever wrote it: the header block and
// the tables as they lie, every entry where it lies (in any order, with any
// alignment and padding), stored or compressed by our compressor as the
// archive has it, and bytes for everything else (entries another compressor
// made, shared or damaged entries, entries whose paths name no plain file).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "writers/span_layout.h"

struct CpkLayoutFile {
  std::string path;  // "DIR/NAME", or "NNNNN.bin" for an entry without a name
  std::vector<uint8_t> data;
};

// Mounts `archive` as the game does (held in memory) and gives its entries
// (those with plain, distinct paths) and its layout. False with a one-line
// reason when the reader refuses it.
bool CpkUnpackWithLayout(const uint8_t* archive, size_t size, std::vector<CpkLayoutFile>* files, std::string* layout,
                         std::string* error);

// Packs the archive `layout` tells, taking its files through `read`. False with
// "line N: ..." for a fault in the layout, or a reason when the result is no
// archive the reader mounts.
bool CpkPackWithLayout(std::string_view layout, const SpanFileReader& read, std::vector<uint8_t>* out,
                       std::string* error);
