// q7tool: writes and reads the game's data formats (test fixtures, the sample
// game) and looks inside a data directory. Every command is one row of the
// table below; the help texts are made from it, and README's list of commands
// is checked against them.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "tool_common.h"

namespace {

// The hca group keeps its own dispatch: its handler wants the group's argv.
int HcaVerb(int argc, char** argv) { return HcaCommand(argc + 1, argv - 1); }

const ToolCommand kCommands[] = {
    {"cpk", "pack", "DIR OUT.cpk [--compress] [--align N] [--ids] | DIR OUT.cpk --layout LAYOUT",
     "archive every file under DIR (--ids: IDs in path order; --layout: as the layout\n"
     "unpack wrote says, giving the archive unpacked again)", CpkPackCommand},
    {"cpk", "list", "ARCHIVE [--verbose]", "the entries: ID, size, stored size, path (--verbose: mount states)",
     CpkListCommand},
    {"cpk", "unpack", "ARCHIVE DIR [--layout LAYOUT]",
     "extract every entry under DIR, expanding compressed ones; --layout: also write the\n"
     "archive's layout (tables, entry order and places, padding, other compressors' bytes)", CpkUnpackCommand},
    {"cpk", "table", "DATA_DIR",
     "write DATA_DIR/partition_table.txt: each archive (*.cpk) there with its size,\n"
     "entry count and flag, in binding order (what the game checks them against)",
     CpkTableCommand},
    {"cmp", "pack", "IN OUT [--block KB] [--codec N] [--prefix] | IN OUT --layout LAYOUT",
     "write IN as a \"$CMP\" container (blocks of 16 KB by default; codec 8, the default,\n"
     "picks the smallest per block; --prefix: behind the compressed-package prefix;\n"
     "--layout: as the layout unpack wrote says, giving the container unpacked again)",
     CmpPackCommand},
    {"cmp", "unpack", "IN OUT [--layout LAYOUT]",
     "expand a \"$CMP\" container (with or without the prefix); --layout: also write\n"
     "its layout (headers, codecs, chunks another encoder made, padding) for pack",
     CmpUnpackCommand},
    {"ktc", "pack", "DIR OUT.ktc [--lz] | DIR OUT.ktc --layout LAYOUT",
     "package every file under DIR (--lz: LZ-code entries where it pays; --layout: as the\n"
     "layout unpack wrote says, giving the package unpacked again)", KtcPackCommand},
    {"ktc", "list", "PKG", "the package's tree: kind, storage, size, stored size, alignment", KtcListCommand},
    {"ktc", "unpack", "PKG DIR [--layout LAYOUT]",
     "write every entry under DIR (separate files are read next to PKG); --layout: also\n"
     "write the package's layout (records, padding, other encoders' streams; separate\n"
     "files are left out, they stay next to the package)", KtcUnpackCommand},
    {"srd", "dump", "FILE",
     "the block tree of a resource container (tag, data size, child size), each item with\n"
     "its type, name and contents as the game reads them (texture format, size, mip levels;\n"
     "counts and names of the model items)",
     SrdDumpCommand},
    {"srd", "extract", "FILE.srd DIR", "every texture's top level as DIR/NAME.png (block-compressed formats decoded)",
     SrdExtractCommand},
    {"srd", "texture", "IN.png OUT.srd [--format rgba8|bgra8|bc1|bc3] [--mips]",
     "a container holding one texture (its levels in OUT.srdv)", SrdTextureCommand},
    {"font", "build",
     "FONT.ttf OUT [--size N] [--chars FILE] [--texts DIR] [--format r8|bc1|bc4] [--padding N] [--fallback F.ttf]",
     "the game's font files OUT.stx and OUT.srdv from a TrueType font: the characters of\n"
     "a UTF-8 file and/or of the text tables under DIR (their Arabic shaping forms added),\n"
     "lines of N texels (32 by default), glyphs padded by 4 texels, R8 coverage by default;\n"
     "characters FONT lacks come from the fallback fonts, in order (each --fallback, then\n"
     "the files of Q7_FONT_FALLBACK, separated by ':')",
     FontBuildCommand},
    {"font", "dump", "FILE [--all]",
     "a font file (FILE.stx with FILE.srdv) as the game reads it: its texture, the font\n"
     "block's header, the character count and the first glyph records (--all: every one)",
     FontDumpCommand},
    {"movie", "info", "FILE", "the movie's video stream as the game reads it: codec, frame and visible size, rate", MovieInfoCommand},
    {"movie", "frame", "FILE N OUT.png [--gpu vulkan|null]",
     "frame N (from 0) through the game's path: byte stream, decoder, band conversion,\n"
     "the movie shaders and an offscreen target of the visible size",
     MovieFrameCommand},
    {"render", "texture", "FILE.srd OUT.png [--item NAME] [--gpu vulkan|null]",
     "draw a texture item (NAME, else the first) through the graphics core into a\n"
     "target of its size and write it as PNG; the same pixels for uncompressed formats\n"
     "(--gpu null draws nothing: the cleared target, every pixel 0 0 0 0)",
     RenderTextureCommand},
    {"text", "render", "FONT_BASE TEXT OUT.png [--width N] [--tags] [options]",
     "print TEXT (UTF-8; escapes \\n, \\uXXXX) with the engine text printer in the font\n"
     "FONT_BASE.stx / .srdv into a picture of the text's size plus 8 pixels a side;\n"
     "--tags reads inline tags, the game's too (CLT colour styles, PAD icons drawn from the pad pictures\n"
     "--pad FILE.srd, DIG numbers filled from --numbers N[,N...], else 0);\n"
     "--bidi shapes and lays out right to left; --height N, --size F, --align 0-2, --shadow 0-3 with\n"
     "--offset F and --copies (copies, not the single-pass shaders), --color C,\n"
     "--shadow-color C, --background C (RRGGBBAA), --gpu vulkan|null",
     TextRenderCommand},
    {"dat", "build", "IN.tsv OUT.dat",
     "a data table from its text form: a header of \"name:type[count]\" cells,\n"
     "then a row a line, cells separated by tabs, UTF-8",
     DatBuildCommand},
    {"dat", "dump", "FILE.dat", "the text form of a data table (what dat build reads)", DatDumpCommand},
    {"climax", "build", "DESC OUT.dat",
     "the closing-argument comic's data from its text form: time, pages, then\n"
     "slot, replay and piece lines (the counts follow from them)",
     ClimaxBuildCommand},
    {"climax", "dump", "FILE.dat", "the text form of the comic's data (what climax build reads)", ClimaxDumpCommand},
    {"vis", "build", "DESC OUT.vis",
     "a music visualiser file from its text form: kind (float or packed), loop,\n"
     "then a frame line of eight values per 1/60 s",
     VisBuildCommand},
    {"vis", "dump", "FILE.vis [--at SAMPLE --rate HZ]",
     "the text form of a visualiser file (what vis build reads); --at: the eight levels\n"
     "the game reads at that playback position, one line, six decimals",
     VisDumpCommand},
    {"vis", "make", "IN.wav OUT.vis [--packed] [--loop START LENGTH]",
     "a visualiser file of a sound: a frame per 1/60 s, eight bars 0 to 1 (the amplitude\n"
     "at eight frequencies from 80 Hz to 8 kHz on a 48 dB scale); the loop in samples",
     VisMakeCommand},
    {"debate", "build", "DESC OUT.dat",
     "a debate file from its text form: the kind, then a record's word and its\n"
     "fields by name (see debate_file_writer.h)",
     DebateBuildCommand},
    {"debate", "dump", "FILE.dat [--kind K]",
     "the text form of a debate file (what debate build reads); the kind from the\n"
     "file's name unless given: nonstop panic rebuttal kokovekto scrum nico type",
     DebateDumpCommand},
    {"stx", "build", "IN.txt OUT.stx [--entry-size N]",
     "a text table from its text form: \"ID<TAB>text\" a line, UTF-8,\n"
     "escapes \\n \\r \\t \\\\ \\uXXXX, '#' comments",
     StxBuildCommand},
    {"stx", "dump", "FILE.stx", "the text form of a text table (what stx build reads)", StxDumpCommand},
    {"wrd", "build", "IN.txt OUT.wrd",
     "a story script from its text form: a command a line (mnemonic and arguments),\n"
     "label and sublabel lines, string lines, ';' comments (see wrd_assembler.h)",
     WrdBuildCommand},
    {"wrd", "dump", "FILE.wrd", "the text form of a story script (what wrd build reads)", WrdDumpCommand},
    {"flash", "build", "DESC OUT [--package TEXTURE.srd] [--data3d DESC3D]",
     "a flash file (\"flash.sfl\") from its text form (see flash_writer_text.h);\n"
     "--package: a flash package holding it, TEXTURE.srd (with its .srdi/.srdv) as\n"
     "\"texture.srd\" and the 3D animation table (from DESC or DESC3D) as \"data_3d.dat\"",
     FlashBuildCommand},
    {"flash", "dump", "FILE",
     "the text form of a flash file, or of a flash package's \"flash.sfl\" with its\n"
     "3D animation table (what flash build reads; it builds the same bytes)",
     FlashDumpCommand},
    {"flash", "render", "PACKAGE_OR_FILE OUT.png [--label L] [--frames N] [--width W] [--height H] [--gpu vulkan|null] [--font BASE] [--text KEY=VALUE]... [--3d] [--anime3d LABEL] [--camera X,Y,Z]",
     "play a flash movie (a package with flash.sfl and texture.srd, or a flash file with\n"
     "texture.srd beside it) from label L (else its first frame) for N logic frames through\n"
     "the flash manager and the screen composition, and write the frame it shows (the\n"
     "1920 x 1080 screen in a picture of W x H pixels, 960 x 540 by default); --3d draws\n"
     "the player in 3D, seen by a camera whose view the screen fills (--camera moves its eye,\n"
     "in world units of 100 flash units); --anime3d starts the 3D animation table at LABEL",
     FlashRenderCommand},
    {"utf", "dump", "FILE", "the columns and rows of an \"@UTF\" table", UtfDumpCommand},
    {"hca", "encode", "IN.wav OUT.hca [--quality 1-5] [--loop START END] [--stereo-bands N]",
     "encode a WAV (8/16/24/32-bit or float PCM) as an HCA stream\n"
     "(quality 4 by default; the loop in samples, end exclusive)",
     HcaVerb},
    {"hca", "decode", "IN.hca OUT.wav", "decode an HCA stream to a 16-bit WAV", HcaVerb},
    {"hca", "info", "IN.hca", "the stream's header: channels, rate, blocks, loop, bands", HcaVerb},
    {"acf", "build", "DESC OUT.acf",
     "a sound settings file from its text form (categories, selectors,\n"
     "game variables, the DSP bus setting; see acf_writer.h)",
     AcfBuildCommand},
    {"acf", "list", "FILE.acf", "the settings file's categories, selectors, variables and DSP settings",
     AcfListCommand},
    {"awb", "pack", "OUT.awb IN.hca... | OUT.awb --layout LAYOUT DIR",
     "a wave bank of the given streams (IDs 0, 1, ... in order); --layout: as the layout\n"
     "unpack wrote says, with the waveforms under DIR, giving the bank unpacked again", AwbPackCommand},
    {"awb", "list", "BANK.awb", "the waveforms of a wave bank: id, position, size", AwbListCommand},
    {"awb", "unpack", "BANK.awb DIR --layout LAYOUT",
     "write each waveform of an AFS2 bank under DIR as <ID>.hca, and the bank's layout\n"
     "(header, ID order, alignment, padding) for pack", AwbUnpackCommand},
    {"acb", "build", "DESC OUT.acb", "a cue sheet from its text description of cues and their tracks",
     AcbBuildCommand},
    {"acb", "list", "SHEET.acb",
     "the cues of a cue sheet: id, name, length in ms (or \"endless\"), kind\n"
     "and the waveforms it can play",
     AcbListCommand},
    {"acb", "render", "SHEET.acb CUE OUT.wav [--acf FILE] [--awb FILE] [--seconds N]",
     "play a cue (name or id) through the sound library into a WAV file\n"
     "(the wave bank SHEET.awb beside it unless --awb; --seconds for a cue without end)",
     AcbRenderCommand},
    {"save", "dump", "FILE", "a save file's slot header and save image, field by field as JSON (arrays in full)",
     SaveDumpCommand},
    {"save", "new", "OUT", "write the save file of a new game (slot header dated now)", SaveNewCommand},
    {"save", "check", "FILE",
     "run the game's load checks on a save file (its size, then the save image's checks);\n"
     "a refused file gives one line on standard error and exit status 1",
     SaveCheckCommand},
    {"save", "build", "DUMP OUT",
     "the save file a save dump describes, byte for byte (its fields, then the spare runs);\n"
     "a damaged dump gives one line naming the field and what is wrong, and no file",
     SaveBuildCommand},
    {"check", "", "DATA_DIR",
     "read every file of a data directory as the game would: each archive (*.cpk) mounted,\n"
     "every entry read, packages opened, and resource containers, tables, sound banks and\n"
     "HCA streams parsed, and partition_table.txt (when there) against the archives' sizes\n"
     "and entry counts; one line per failing file, then \"checked N files, M failed\"",
     CheckCommand},
    {"srd", "unpack", "FILE.srd DIR --layout LAYOUT",
     "write the data the container's items locate in FILE.srdi / FILE.srdv under DIR and\n"
     "the layout of all three files (the block tree as it lies, the bytes between the\n"
     "located spans) for pack", SrdUnpackCommand},
    {"srd", "pack", "OUT.srd --layout LAYOUT DIR",
     "the container (and OUT.srdi / OUT.srdv where the layout has them) that unpack's\n"
     "layout tells, taking the located data from DIR: the same bytes again; an OUT.srdi /\n"
     "OUT.srdv the layout has not is removed, so no stale one is read with it", SrdPackCommand},
    {"acb", "unpack", "SHEET.acb DIR --layout LAYOUT",
     "write the waveforms of the sheet's memory bank under DIR/memory/ and the sheet's\n"
     "layout (its tables as they lie, each named; the bank's header) for pack", AcbUnpackCommand},
    {"acb", "pack", "OUT.acb --layout LAYOUT DIR",
     "the cue sheet that unpack's layout tells, waveforms taken from DIR: the same bytes again",
     AcbPackCommand},
    {"acf", "unpack", "FILE.acf --layout LAYOUT", "write the settings file's layout (its tables as they lie, each named)",
     AcfUnpackCommand},
    {"acf", "pack", "OUT.acf --layout LAYOUT", "the settings file that unpack's layout tells: the same bytes again",
     AcfPackCommand},
    {"font", "unpack", "BASE DIR --layout LAYOUT",
     "write the data the font's texture locates in BASE.srdv (its levels) under DIR and\n"
     "the layout of BASE.stx and BASE.srdv for pack", FontUnpackCommand},
    {"font", "pack", "BASE --layout LAYOUT DIR",
     "the font files BASE.stx and BASE.srdv that unpack's layout tells: the same bytes again", FontPackCommand},
    {"model", "build", "DESC OUT.srd",
     "an engine model's resource container (OUT.srd with OUT.srdi/.srdv when needed) from its\n"
     "description: one statement a line (material, mesh box|sphere|plane|strip|vertices, joint,\n"
     "light, tree, node with its meshes, lights and collision meshes, group, animation, key,\n"
     "visible; see src/writers/model_description.h); a fault gives one line naming its line",
     ModelBuildCommand},
    {"model", "dump", "FILE.srd [--frame N]",
     "the model set up from a resource container: its items per kind, mask groups and scene\n"
     "trees (node, depth, parent, attachments, box); --frame N: the first animation played to\n"
     "frame N, one line \"node NAME m00 ... m33\" per animated node and one per value track;\n"
     "also --skeleton: one line \"joint NAME m00 ... m33\" per joint, its model-space matrix after the\n"
     "skeleton job with the first animation's pose at frame N (default 0);\n"
     "or --nodes: the game's records, one line \"node INDEX NAME draw=0x.. record=0x.. blend=B\n"
     "caster=C edge=E sea=S screen=N lightmap=0x.. alpha=A edgechange=T silhouette=G\" per node\n"
     "(G the silhouette group from 2 up, else 0), then one \"material NAME flags=.. pointlights=..\n"
     "enable3=.. influence=.. shaderpairs=..\" per material and \"scene version=V\""
     ";\nor --effect: an ability effect's phase materials as the effect finds them, one line\n"
     "\"set I in|loop|out m_in<I> end=T SAMPLER=INFO:PICTURES ...\" (or \"set I PHASE none\") per phase",
     ModelDumpCommand},
    {"collision", "run", "DESC [--stage MODEL.srd]",
     "run a collision description (one statement a line: shapes by name with their\n"
     "record's fields, \"test FUNCTION ARGS\" calling a library function by name, trees\n"
     "with add, remove, move, removeall, cell, append, findcell, query, locate, raycast,\n"
     "pair and dump, physics objects with physics, pshape, pset, walk and contacts, the\n"
     "solver's resolve and supports, narrow; see src/writers/collision_description.h) and print\n"
     "what it asks; --stage: the stage tree of the model's collision pieces is the tree\n"
     "\"stage\"; a fault gives one line FILE:LINE: reason",
     CollisionRunCommand},
    {"collision", "test", "DESC.json",
     "run narrow-phase tests of strip meshes given in JSON ({\"meshes\": [{name, points,\n"
     "indices (65535 ends a strip), radius?}], \"queries\": [{test, mesh, capsule|sphere|\n"
     "segment|ray, callback?, stop_after?}]}; see src/writers/collision_test_json.h), one\n"
     "line \"I NAME result=R reports=P,P|none\" a query (\"result=R\" alone without the\n"
     "callback, \"result=1 t=T pos=K\" or \"result=0\" for the nearest hits); a fault gives\n"
     "one line FILE: reason",
     CollisionTestCommand},
    {"collision", "check", "DESC", "read and run a collision description, printing nothing; a fault gives\n"
     "one line FILE:LINE: reason", CollisionCheckCommand},
    {"collision", "stage", "MODEL.srd",
     "the model's collision pieces, one line \"piece I NAME:K indices=N points=M bounds=MIN MAX\n"
     "flags=0xF\" each (K the shape of collision mesh NAME, F its flags word), then the dump of\n"
     "their stage tree",
     CollisionStageCommand},
    {"lights", "build", "DESC OUT.lar",
     "a stage's scene-light records from a description, one \"light KIND key=value ...\"\n"
     "a line (see src/writers/light_array_writer.h)", LightsBuildCommand},
    {"lights", "dump", "FILE.lar", "the records field by field", LightsDumpCommand},
    {"lights", "derive", "FILE.lar",
     "the engine light each record gives: \"light INDEX KIND range=R angle=A dir=X,Y,Z\n"
     "sphere=X,Y,Z,R\" (0 for what a kind lacks); a damaged block is refused in one line", LightsDeriveCommand},
    {"place", "dump", "FILE.dat",
     "a stage's setting table as the game builds its settings: one line a record in build\n"
     "order, KEY INDEX then its fields (vectors as four numbers, floats %.4f, names quoted or null)",
     PlaceDumpCommand},
    {"place", "check", "FILE.dat",
     "refuse a table that is no stage setting table (fewer than twelve columns, other names or\n"
     "types, pool indexes past the pool, a cut table) in one line", PlaceCheckCommand},
    {"lensflare", "dump", "PARTS.dat TEXTURE.dat",
     "a flare package's parts (texture row, alpha, scale, distance, rotate) and texture\n"
     "rectangles as the flare reads them; a part naming a texture row past the table is refused",
     LensFlareDumpCommand},
    {"lensflare", "layout", "PARTS.dat TEXTURE.dat --light X,Y,DEPTH [--alpha A] [--tex W,H]",
     "where one view's flare sprites stand for a light projected to X,Y (virtual screen) at\n"
     "DEPTH with the flare's alpha (default 1): \"part I shown=0\" or \"part I shown=1 x= y= rot=\n"
     "alpha= u0= v0= u1= v1=\" (UVs over a W x H parts texture; without --tex in pixels), then\n"
     "\"glare shown=S [alpha=A]\"",
     LensFlareLayoutCommand},
    {"lightprobe", "build", "DESC OUT.lps",
     "a probe set from JSON {\"probes\": [{\"pos\": [x, y, z], \"sh\": [48 floats]}]} with\n"
     "its k-d tree (at least 4 probes)", LightProbeBuildCommand},
    {"lightprobe", "dump", "FILE.lps", "the probes and the tree's nodes", LightProbeDumpCommand},
    {"lightprobe", "eval", "FILE.lps --pos X,Y,Z [--bands N] [--rate R] [--frames N]",
     "the probe texture at a position after N finished updates (default 1; bands 4,\n"
     "rate 1): its 256 texel bytes in memory order as one hexadecimal line", LightProbeEvalCommand},
    {"model", "render", "FILE.srd OUT.png [--frame N] [--camera EX,EY,EZ[,TX,TY,TZ]] [--size WxH] [--gpu vulkan|null] [--game [--pass edge|silhouette|concentration|bloom|aocolor|sea|offscreen]] [--lights FILE.lar [--shadows]] [--probe FILE.lps]",
     "draw the model through the engine (scene trees culled by the camera, materials,\n"
     "meshes, skinning) into an offscreen picture, 256 x 256 by default; --frame N: its first\n"
     "animation played to frame N; the default camera frames the model's bounds from the front,\n"
     "right and above (--camera: from the eye point, at the target or the bounds' centre);\n"
     "--game: as the game's model (its item factory, components and draw hooks), --pass:\n"
     "that component's pass drawn after the colour pass; --lights: the game's model under a light\n"
     "array's ambient, directional and point lights, as the stage's light pass lays them;\n"
     "--shadows: with the sun's cascaded shadows; --probe: lit by the probe set at its centre",
     ModelRenderCommand},
    {"san", "build", "DESC OUT.san",
     "a \".san\" animation file (a stage's anime_in.san or anime_loop.san, a stage object's\n"
     "obj%03d_loop.san) from its description: animation DURATION, then node NAME [translate|\n"
     "rotate|scale X Y Z] and joint NAME lines, key NAME TIME translate|rotate|scale X Y Z and\n"
     "visible NAME TIME 0|1 (see src/writers/animation_description.h); one line for a fault",
     SanBuildCommand},
    {"san", "dump", "FILE.san",
     "the animation read as the game reads a package's \".san\" entry: \"animation NAME duration D\n"
     "tracks N values M\", then per track its keys (rotations as quaternions x y z w) and per\n"
     "value track its keys; a cut or damaged file is refused in one line naming the fault",
     SanDumpCommand},
    {"spot", "probe", "PACKAGE.KTC X,Y ...",
     "for each screen point, the spot (0-10) the game finds in a spot selection mask package\n"
     "(the first texture of its \"texture.srd\", 480 x 272; another size is an error)",
     SpotProbeCommand},
};

std::string UsageLine(const ToolCommand& command) {
  std::string line = std::string("q7tool ") + command.group;
  if (*command.verb != '\0') line += std::string(" ") + command.verb;
  return line + " " + command.usage;
}

// `group` null: every command.
void PrintCommands(FILE* out, const char* group) {
  for (const ToolCommand& command : kCommands) {
    if (group != nullptr && std::strcmp(group, command.group) != 0) continue;
    std::fprintf(out, "  %s\n", UsageLine(command).c_str());
    for (const char* line = command.summary; *line != '\0';) {
      const char* end = std::strchr(line, '\n');
      const size_t length = end != nullptr ? size_t(end - line) : std::strlen(line);
      std::fprintf(out, "      %.*s\n", int(length), line);
      line += length + (end != nullptr ? 1 : 0);
    }
  }
}

int PrintHelp(FILE* out) {
  std::fprintf(out,
               "Usage: q7tool <group> <verb> [arguments]   (q7tool <group> --help: that group only)\n"
               "Game files are read as the game reads them: \"$CMP\" containers are expanded first.\n"
               "\n"
               "Commands:\n");
  PrintCommands(out, nullptr);
  return 0;
}

const ToolCommand* Find(const char* group, const char* verb) {
  for (const ToolCommand& command : kCommands) {
    if (std::strcmp(group, command.group) == 0 && std::strcmp(verb, command.verb) == 0) return &command;
  }
  return nullptr;
}

bool IsHelp(const char* word) {
  return std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0 || std::strcmp(word, "help") == 0;
}

int Run(int argc, char** argv) {
  // No command at all is a usage error: the list goes where errors go.
  if (argc < 2) {
    PrintHelp(stderr);
    return 2;
  }
  if (IsHelp(argv[1])) return PrintHelp(stdout);
  const char* group = argv[1];
  bool known = false;
  bool verbless = false;
  for (const ToolCommand& command : kCommands) {
    if (std::strcmp(group, command.group) != 0) continue;
    known = true;
    verbless = verbless || *command.verb == '\0';
  }
  if (!known) {
    std::fprintf(stderr, "q7tool: unknown command \"%s\"\n", group);
    PrintHelp(stderr);
    return 2;
  }
  if (argc >= 3 && IsHelp(argv[2])) {
    PrintCommands(stdout, group);
    return 0;
  }
  // A command without verbs takes its arguments straight after its name.
  if (verbless) return Find(group, "")->handler(argc - 1, argv + 1);
  if (argc < 3) {
    std::fprintf(stderr, "q7tool %s: which one?\n", group);
    PrintCommands(stderr, group);
    return 2;
  }
  const ToolCommand* command = Find(group, argv[2]);
  if (command == nullptr) {
    std::fprintf(stderr, "q7tool %s: unknown verb \"%s\"\n", group, argv[2]);
    PrintCommands(stderr, group);
    return 2;
  }
  return command->handler(argc - 2, argv + 2);
}

}  // namespace

int ToolUsageError(const char* group, const char* verb) {
  const ToolCommand* command = Find(group, verb);
  if (command == nullptr) return ToolError("usage: q7tool %s %s ...", group, verb);
  ToolError("usage: %s", UsageLine(*command).c_str());
  return 2;
}

int main(int argc, char** argv) {
  // A damaged file can claim sizes no machine has; say so instead of aborting.
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "q7tool: out of memory (the input claims sizes too large to hold)\n");
    return 1;
  }
}
