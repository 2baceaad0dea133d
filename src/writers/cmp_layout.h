#pragma once
// The layout of a "$CMP" container (files/cmp_container.h), kept beside its
// expanded bytes so that packing them again gives the same container, whoever
// wrote it. A text, one statement a line:
//
//   prefix HEX          the compressed-package prefix, when the file has one
//   header HEX          the container's first 16 bytes as stored
//   extra HEX           the 16-byte records between the header and the size record
//   record HEX          the size record (16 bytes) as stored
//   block CODEC         a chunk our encoder makes again from the block's bytes
//   block stored HEX    a chunk kept as stored (another encoder's bytes)
//   after HEX           bytes after the last chunk (the padding, or anything)
//
// CODEC is the writer's codec number (files/cmp_container.h). Packing with a
// layout checks that the container expands to the bytes given: a layout is for
// bytes as they were unpacked; changed bytes pack without one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Expands `file` (a container, or one behind the compressed-package prefix)
// and describes its layout (`layout` may be null: only the expansion). False
// with a one-line reason when the engine's decoder refuses it.
bool CmpUnpackWithLayout(const uint8_t* file, size_t size, std::vector<uint8_t>* expanded, std::string* layout,
                         std::string* error);

// Packs `expanded` as `layout` says. False with "line N: ..." for a fault in
// the layout, or a reason when the result does not expand to those bytes.
bool CmpPackWithLayout(std::string_view layout, const uint8_t* expanded, size_t expandedSize, std::vector<uint8_t>* out,
                       std::string* error);
