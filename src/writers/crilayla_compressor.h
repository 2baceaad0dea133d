#pragma once
// Writes CRILAYLA images (see formats/crilayla.h) for archive writers and tests.
#include <cstddef>
#include <cstdint>
#include <vector>

// Replaces *out with the image of `data`. False, leaving *out empty, when the data
// is too small for the format (256 bytes or less: they are kept plainly anyway),
// too large for its 32-bit sizes, or when the image would not be smaller than the
// data: the caller then stores the data as is.
bool CrilaylaCompress(const uint8_t* data, size_t size, std::vector<uint8_t>* out);
