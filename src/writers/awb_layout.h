#pragma once
// The layout of an "AFS2" wave bank (formats/awb_bank.h) as spans
// (writers/span_layout.h), kept beside its waveforms so that packing them
// again gives the same bank, whoever wrote it: the header (ID and position
// widths, alignment, the ID order) and the bytes between waveforms as they
// lie, each waveform from its file "<ID>.hca". A bank held in a CPK archive
// has the archive's layout (writers/cpk_layout.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "writers/span_layout.h"

struct AwbLayoutFile {
  std::string path;  // "<ID>.hca", the ID in five digits at least
  std::vector<uint8_t> data;
};

// Reads `bank` as the game's on-memory bank does and gives its waveforms and
// its layout. False with a one-line reason when the reader refuses it, or
// would refuse a waveform when it is played: one whose positions run
// backwards or whose bytes run past the bank (a bank cut short).
bool AwbUnpackWithLayout(const uint8_t* bank, size_t size, std::vector<AwbLayoutFile>* files, std::string* layout,
                         std::string* error);

// Packs the bank `layout` tells, taking its files through `read`. False with
// "line N: ..." for a fault in the layout, or a reason when the result is no
// bank the reader takes.
bool AwbPackWithLayout(std::string_view layout, const SpanFileReader& read, std::vector<uint8_t>* out,
                       std::string* error);
