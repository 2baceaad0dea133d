#pragma once
// Small helpers shared by the q7tool commands: one-line errors, whole-file reads
// and writes, and the kit's last message for error lines.
#include <cstdint>
#include <string>
#include <vector>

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

// Command groups: argv[0] is the group's name.
int CmpCommand(int argc, char** argv);
int CpkCommand(int argc, char** argv);
int DatCommand(int argc, char** argv);
int KtcCommand(int argc, char** argv);
int SrdCommand(int argc, char** argv);
int StxCommand(int argc, char** argv);
int UtfCommand(int argc, char** argv);
int HcaCommand(int argc, char** argv);
int AwbCommand(int argc, char** argv);
int AcbCommand(int argc, char** argv);
int AcfCommand(int argc, char** argv);
// "srd texture" (argv[0] is "texture").
int SrdTextureCommand(int argc, char** argv);
// "acb render" (argv[0] is "render"): plays a cue through the sound library into a WAV file.
int AcbRenderCommand(int argc, char** argv);
