#pragma once
// The layouts of cue sheets (".acb") and sound settings (".acf") as spans
// (writers/span_layout.h), so that packing them again gives the same file,
// whoever wrote it: every "@UTF" table as it lies (header, rows, string and
// data pools, the tables held in data cells, each named in a comment) and,
// in a cue sheet, each waveform of the memory wave bank (the header's cell) from its
// file "memory/<ID>.hca", the bank's header and the bytes between waveforms
// as they lie. A stream bank beside the sheet has its own layout
// (writers/awb_layout.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "writers/span_layout.h"

struct AcbLayoutFile {
  std::string path;  // "memory/<ID>.hca", the ID in five digits at least
  std::vector<uint8_t> data;
};

// Loads `sheet` as the sound library does (on a copy: the load writes its
// run-time cells into the bytes) and gives its memory waveforms and its
// layout. False with a one-line reason when the reader refuses it.
bool AcbUnpackWithLayout(const uint8_t* sheet, size_t size, std::vector<AcbLayoutFile>* files, std::string* layout,
                         std::string* error);

// Packs the sheet `layout` tells, taking its files through `read`. False with
// "line N: ..." for a fault in the layout, or a reason when the result is no
// sheet the reader loads.
bool AcbPackWithLayout(std::string_view layout, const SpanFileReader& read, std::vector<uint8_t>* out,
                       std::string* error);

// The same for a settings file, which has no entries of its own: the layout alone.
bool AcfLayout(const uint8_t* settings, size_t size, std::string* layout, std::string* error);
bool AcfPackWithLayout(std::string_view layout, std::vector<uint8_t>* out, std::string* error);
