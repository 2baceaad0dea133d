// q7tool: writes and reads the game's data formats (test fixtures, the sample
// game) and looks inside a data directory.
#include <cstdio>
#include <cstring>
#include <new>

#include "tool_common.h"

namespace {

int PrintHelp(FILE* out) {
  std::fprintf(out,
               "Usage: q7tool <command> [arguments]\n"
               "\n"
               "Commands:\n"
               "  acb build DESC OUT.acb\n"
               "                  a cue sheet from its text description of cues and their tracks\n"
               "  acb list SHEET.acb\n"
               "                  the cues of a cue sheet: id, name, length in ms (or \"endless\"), kind\n"
               "                  and the waveforms it can play\n"
               "  acb render SHEET.acb CUE OUT.wav [--acf FILE] [--awb FILE] [--seconds N]\n"
               "                  play a cue (name or id) through the sound library into a WAV file\n"
               "                  (the wave bank SHEET.awb beside it unless --awb; --seconds for a cue\n"
               "                  without end)\n"
               "  acf build DESC OUT.acf\n"
               "                  a sound settings file from its text form (categories, selectors,\n"
               "                  game variables, the DSP bus setting; see acf_writer.h)\n"
               "  acf list FILE.acf\n"
               "                  the settings file's categories, selectors, variables and DSP settings\n"
               "  awb pack OUT.awb IN.hca...\n"
               "                  a wave bank of the given streams (IDs 0, 1, ... in order)\n"
               "  awb list BANK.awb\n"
               "                  the waveforms of a wave bank: id, position, size\n"
               "  cmp pack IN OUT [--block KB] [--codec N]\n"
               "                  write IN as a \"$CMP\" container (blocks of 16 KB by default;\n"
               "                  codec 8, the default, picks the smallest per block)\n"
               "  cmp unpack IN OUT\n"
               "                  expand a \"$CMP\" container\n"
               "  cpk pack DIR OUT.cpk [--compress] [--align N] [--ids]\n"
               "                  archive every file under DIR (--ids: IDs in path order)\n"
               "  cpk list ARCHIVE [--verbose]\n"
               "                  the entries: ID, size, stored size, path (--verbose: mount states)\n"
               "  cpk unpack ARCHIVE DIR\n"
               "                  extract every entry under DIR, expanding compressed ones\n"
               "  dat build IN.tsv OUT.dat\n"
               "                  a data table from its text form: a header of \"name:type[count]\" cells,\n"
               "                  then a row a line, cells separated by tabs, UTF-8\n"
               "  dat dump FILE.dat\n"
               "                  the text form of a data table (what dat build reads)\n"
               "  hca encode IN.wav OUT.hca [--quality 1-5] [--loop START END] [--stereo-bands N]\n"
               "                  encode a WAV (8/16/24/32-bit or float PCM) as an HCA stream\n"
               "                  (quality 4 by default; the loop in samples, end exclusive)\n"
               "  hca decode IN.hca OUT.wav\n"
               "                  decode an HCA stream to a 16-bit WAV\n"
               "  hca info IN.hca  the stream's header: channels, rate, blocks, loop, bands\n"
               "  ktc pack DIR OUT.ktc [--lz]\n"
               "                  package every file under DIR (--lz: LZ-code entries where it pays)\n"
               "  ktc list PKG    the package's tree: kind, storage, size, stored size, alignment\n"
               "  ktc unpack PKG DIR\n"
               "                  write every entry under DIR (separate files are read next to PKG)\n"
               "  srd dump FILE   the block tree of a resource container: tag, data size, child size;\n"
               "                  item blocks with their type and name\n"
               "  srd texture IN.png OUT.srd [--format rgba8|bgra8|bc1|bc3] [--mips]\n"
               "                  a container holding one texture (its levels in OUT.srdv)\n"
               "  stx build IN.txt OUT.stx [--entry-size N]\n"
               "                  a text table from its text form: \"ID<TAB>text\" a line, UTF-8,\n"
               "                  escapes \\n \\r \\t \\\\ \\uXXXX, '#' comments\n"
               "  stx dump FILE.stx\n"
               "                  the text form of a text table (what stx build reads)\n"
               "  utf dump FILE   the columns and rows of an \"@UTF\" table\n"
               "  help            this text\n");
  return 0;
}

}  // namespace

namespace {

int Run(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
      std::strcmp(argv[1], "help") == 0) {
    return PrintHelp(stdout);
  }
  if (std::strcmp(argv[1], "cmp") == 0) return CmpCommand(argc - 1, argv + 1);
  if (std::strcmp(argv[1], "cpk") == 0) return CpkCommand(argc - 1, argv + 1);
  if (std::strcmp(argv[1], "dat") == 0) return DatCommand(argc - 1, argv + 1);
  if (std::strcmp(argv[1], "ktc") == 0) return KtcCommand(argc - 1, argv + 1);
  if (std::strcmp(argv[1], "srd") == 0) return SrdCommand(argc - 1, argv + 1);
  if (std::strcmp(argv[1], "stx") == 0) return StxCommand(argc - 1, argv + 1);
  if (std::strcmp(argv[1], "utf") == 0) return UtfCommand(argc - 1, argv + 1);
  if (std::strcmp(argv[1], "hca") == 0) return HcaCommand(argc - 1, argv + 1);
  if (std::strcmp(argv[1], "awb") == 0) return AwbCommand(argc - 1, argv + 1);
  if (std::strcmp(argv[1], "acb") == 0) return AcbCommand(argc - 1, argv + 1);
  if (std::strcmp(argv[1], "acf") == 0) return AcfCommand(argc - 1, argv + 1);
  std::fprintf(stderr, "q7tool: unknown command \"%s\"\n", argv[1]);
  PrintHelp(stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // A damaged file can claim sizes no machine has; say so instead of aborting.
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "q7tool: out of memory (the input claims sizes too large to hold)\n");
    return 1;
  }
}
