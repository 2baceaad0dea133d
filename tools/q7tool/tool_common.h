#pragma once
// Small helpers shared by the q7tool commands: one-line errors, whole-file reads
// and writes, and the kit's last message for error lines.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/font_block.h"

class Kt2Texture;

// Prints "q7tool: <text>" on standard error; returns 1 (the exit code).
int ToolError(const char* format, ...) __attribute__((format(printf, 1, 2)));

bool ToolReadFile(const std::string& path, std::vector<uint8_t>* out, std::string* error);
bool ToolWriteFile(const std::string& path, const uint8_t* data, size_t size, std::string* error);
// Writes `text` to standard output; the exit code (a write error is reported as "<command>: write error").
int ToolPrint(const std::string& text, const char* command);

// Keeps the kit's messages off the terminal; the last one is given back for the
// tool's own error line ("" when there was none).
void ToolCaptureKitMessages();
std::string ToolLastKitMessage();
// A kit message without its internal error code and the name of the part
// that reported it ("E2011022806:CPK Analyzer::Cannot ..." -> "Cannot ...").
std::string ToolKitMessageText(const std::string& message);
// Forgets the last message (before a read whose own message is wanted).
void ToolClearKitMessage();
// Why a reader refused a file, never empty: its own account of the step that
// failed (`fault`, may be null or "") and the kit's last message, either or
// both ("fault (message)"), else `otherwise`.
std::string ToolRefusalReason(const char* fault, const char* otherwise);

// Game files as the game reads them: a "$CMP" container (bare, or behind the
// 16-byte compressed-package prefix) is expanded the way the file server
// expands it while loading; any other file comes back as it is.
bool ToolReadGameFile(const std::string& path, std::vector<uint8_t>* out, std::string* error);
// The same over bytes already in memory (an archive entry); `bytes` is replaced
// by its expansion. `*expanded` (may be null) tells whether it was a container.
bool ToolExpandGameFile(std::vector<uint8_t>* bytes, bool* expanded, std::string* error);
// Whether the file is such a container, from its first sector only (for
// commands that stream the files they read).
bool ToolIsCompressedGameFile(const std::string& path, bool* compressed, std::string* error);

// A package entry's bytes as the package index fills its block: stored bytes
// copied, LZ entries expanded, separate files read through `separate` (given the
// entry's separate name, which follows the package's own path).
struct KtcNode;
using ToolPackageFileReader =
    std::function<bool(const std::string& name, std::vector<uint8_t>* out, std::string* error)>;
bool ToolPackageEntryBytes(const KtcNode& node, const ToolPackageFileReader& separate, std::vector<uint8_t>* out,
                           std::string* error);
// The bytes of the file entry `name` at the top of the package at `package_path`
// (its separate files beside it, named after it); false with *found = false when
// the package has no such entry, false with an error when it cannot be read.
bool ToolPackageTopEntry(const std::string& package_path, const KtcNode& root, const char* name,
                         std::vector<uint8_t>* out, bool* found, std::string* error);
// A resource container FILE read as the game reads it, with its companions
// FILE"i" and FILE"v" when they exist (left empty otherwise).
bool ToolReadResourceContainer(const std::string& path, std::vector<uint8_t>* srd, std::vector<uint8_t>* srdi,
                               std::vector<uint8_t>* srdv, std::string* error);
// A resource container with its companions (either may be null), checked as
// the game loads one: its block structure, each top-level item through its class,
// then the container loader; false with the first fault.
bool ToolCheckResourceContainer(const uint8_t* srd, size_t srdSize, const uint8_t* srdi, size_t srdiSize,
                                const uint8_t* srdv, size_t srdvSize, std::string* error);

bool ToolCheckFontFile(const std::vector<uint8_t>& stx, const std::vector<uint8_t>& srdv, std::string* error);

// One command of the tool. The handler gets argv[0] = the verb and its
// arguments after it; the usage and summary are what --help prints.
struct ToolCommand {
  const char* group;
  const char* verb;
  const char* usage;    // the arguments, after "q7tool GROUP VERB"
  const char* summary;  // one or more lines, '\n' between them
  int (*handler)(int argc, char** argv);
};
// Prints "q7tool: usage: q7tool GROUP VERB USAGE" on standard error; returns 2.
int ToolUsageError(const char* group, const char* verb);

// The handlers (argv[0] is the verb).
int CmpPackCommand(int argc, char** argv);
int CmpUnpackCommand(int argc, char** argv);
int CpkPackCommand(int argc, char** argv);
int CpkListCommand(int argc, char** argv);
int CpkUnpackCommand(int argc, char** argv);
int CpkTableCommand(int argc, char** argv);
int DatBuildCommand(int argc, char** argv);
int DatDumpCommand(int argc, char** argv);
int ClimaxBuildCommand(int argc, char** argv);
int ClimaxDumpCommand(int argc, char** argv);
int VisBuildCommand(int argc, char** argv);
int VisDumpCommand(int argc, char** argv);
int VisMakeCommand(int argc, char** argv);
int DebateBuildCommand(int argc, char** argv);
int DebateDumpCommand(int argc, char** argv);
int KtcPackCommand(int argc, char** argv);
int KtcListCommand(int argc, char** argv);
int KtcUnpackCommand(int argc, char** argv);
int SrdDumpCommand(int argc, char** argv);
int SrdExtractCommand(int argc, char** argv);
int SrdTextureCommand(int argc, char** argv);
// "render texture": draws a texture item through the graphics core into a PNG.
int RenderTextureCommand(int argc, char** argv);
int MovieInfoCommand(int argc, char** argv);
int MovieFrameCommand(int argc, char** argv);
int TextRenderCommand(int argc, char** argv);
int FlashRenderCommand(int argc, char** argv);
int FontBuildCommand(int argc, char** argv);
int FontDumpCommand(int argc, char** argv);
int StxBuildCommand(int argc, char** argv);
int StxDumpCommand(int argc, char** argv);
int WrdBuildCommand(int argc, char** argv);
int WrdDumpCommand(int argc, char** argv);
int FlashBuildCommand(int argc, char** argv);
int FlashDumpCommand(int argc, char** argv);
int UtfDumpCommand(int argc, char** argv);
int SaveDumpCommand(int argc, char** argv);
int SaveNewCommand(int argc, char** argv);
int SaveCheckCommand(int argc, char** argv);
int SaveBuildCommand(int argc, char** argv);
int AwbPackCommand(int argc, char** argv);
int AwbListCommand(int argc, char** argv);
int AwbUnpackCommand(int argc, char** argv);
int AcbBuildCommand(int argc, char** argv);
int AcbListCommand(int argc, char** argv);
int AcfBuildCommand(int argc, char** argv);
int AcfListCommand(int argc, char** argv);
int CheckCommand(int argc, char** argv);
// "acb render": plays a cue through the sound library into a WAV file.
int AcbRenderCommand(int argc, char** argv);
// The hca group as one handler: argv[0] is "hca", argv[1] the verb.
int HcaCommand(int argc, char** argv);
// "srd unpack" / "srd pack": a resource container and its companions by their layout.
int SrdUnpackCommand(int argc, char** argv);
int SrdPackCommand(int argc, char** argv);
// "acb unpack" / "acb pack", "acf unpack" / "acf pack": cue sheets and settings files by their layout.
int AcbUnpackCommand(int argc, char** argv);
int AcbPackCommand(int argc, char** argv);
int AcfUnpackCommand(int argc, char** argv);
int AcfPackCommand(int argc, char** argv);
// "font unpack" / "font pack": a font file and its atlas by their layout.
int FontUnpackCommand(int argc, char** argv);
int FontPackCommand(int argc, char** argv);
int ModelBuildCommand(int argc, char** argv);
int ModelDumpCommand(int argc, char** argv);
int CollisionRunCommand(int argc, char** argv);
int CollisionCheckCommand(int argc, char** argv);
int CollisionTestCommand(int argc, char** argv);
int CollisionStageCommand(int argc, char** argv);
int SanBuildCommand(int argc, char** argv);
int SanDumpCommand(int argc, char** argv);
int LightsBuildCommand(int argc, char** argv);
int LightsDumpCommand(int argc, char** argv);
int LensFlareDumpCommand(int argc, char** argv);
int LensFlareLayoutCommand(int argc, char** argv);
int LightsDeriveCommand(int argc, char** argv);
int PlaceDumpCommand(int argc, char** argv);
int PlaceCheckCommand(int argc, char** argv);
int LightProbeBuildCommand(int argc, char** argv);
int LightProbeDumpCommand(int argc, char** argv);
int LightProbeEvalCommand(int argc, char** argv);
int ModelRenderCommand(int argc, char** argv);
int SpotProbeCommand(int argc, char** argv);
