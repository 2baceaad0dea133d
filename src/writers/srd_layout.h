#pragma once
// The layout of a resource container (".srd", with its ".srdi" and ".srdv"
// companions) as spans (writers/span_layout.h), kept beside the data its
// items locate in the companions, so that packing them again gives the same
// three files, whoever wrote them: the block tree as it lies (every block
// named in a comment: tag, item name, data and child sizes), and in the
// companions each located span (texture levels, vertex and index data, shader
// code) from its file "srdi/NAME.N.bin" or "srdv/NAME.N.bin" (NAME the
// item's name, N its location index), the bytes between them as they lie.
//
// The text is the container's spans, then "part srdi" and the ".srdi"'s spans
// when that companion exists, then "part srdv" and the ".srdv"'s.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "writers/span_layout.h"

struct SrdLayoutImages {
  std::vector<uint8_t> srd, srdi, srdv;
  bool has_srdi = false;  // a companion may exist and be empty
  bool has_srdv = false;
};

struct SrdLayoutFile {
  std::string path;  // "srdi/NAME.N.bin" or "srdv/NAME.N.bin"
  std::vector<uint8_t> data;
};

// Loads the container as the game's loader does (on copies: loading applies
// relocations) and gives the located data and the layout. False with a
// one-line reason when the loader refuses it.
bool SrdUnpackWithLayout(const SrdLayoutImages& images, std::vector<SrdLayoutFile>* files, std::string* layout,
                         std::string* error);

// Packs the container and companions `layout` tells, taking its files through
// `read`. False with "line N: ..." for a fault in the layout, or a reason when
// the result is no container the loader takes.
bool SrdPackWithLayout(std::string_view layout, const SpanFileReader& read, SrdLayoutImages* out, std::string* error);

// The layout of blocks and companions whoever reads them (a font's texture
// item, writers/font_layout.h, is no container), and the parts a layout
// builds, unchecked; `title` heads the layout.
void SrdLayoutOf(const SrdLayoutImages& images, const std::string& title, std::vector<SrdLayoutFile>* files,
                 std::string* layout);
bool SrdLayoutBuildParts(std::string_view layout, const SpanFileReader& read, SrdLayoutImages* out,
                         std::string* error);

// Whether the game's loader takes the container with these companions.
bool SrdLoaderTakes(const SrdLayoutImages& images);
