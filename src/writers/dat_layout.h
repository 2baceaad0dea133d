#pragma once
// The text form of a data-table image that builds back to the same bytes:
// the plain form (writers/dat_writer.h) when our writer lays the table out
// that way, else the laid-out form ("#layout"), which keeps the pools in file
// order with their repeats, cells by pool index where a text does not say
// which entry, and the bytes the reader skips (header and row padding, the
// UTF-16 pool's pad byte, bytes after the pools).
#include <cstddef>
#include <cstdint>
#include <string>

// False with a one-line reason when the game's reader refuses the image.
bool DatDumpImage(const uint8_t* image, size_t size, std::string* text, std::string* error);
