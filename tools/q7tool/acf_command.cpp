// q7tool acf: sound settings files (".acf") from their text form, and their contents.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/acf_file.h"
#include "writers/acf_writer.h"
#include "tool_common.h"

namespace {

using Bytes = std::vector<uint8_t>;

int Build(int argc, char** argv) {
  if (argc != 2) return ToolUsageError("acf", "build");
  Bytes text;
  std::string error;
  if (!ToolReadFile(argv[0], &text, &error)) return ToolError("acf build: %s", error.c_str());
  AcfWriterDescription description;
  if (!AcfParseDescription(std::string(text.begin(), text.end()), &description, &error)) {
    return ToolError("acf build: %s: %s", argv[0], error.c_str());
  }
  Bytes acf;
  if (!AcfWrite(description, &acf, &error)) return ToolError("acf build: %s", error.c_str());
  if (!ToolWriteFile(argv[1], acf.data(), acf.size(), &error)) return ToolError("acf build: %s", error.c_str());
  return 0;
}

template <typename... Args>
void Append(std::string* text, const char* format, Args... args) {
  char line[512];
  std::snprintf(line, sizeof(line), format, args...);
  *text += line;
}

int List(int argc, char** argv) {
  if (argc != 1) return ToolUsageError("acf", "list");
  Bytes bytes;
  std::string error;
  if (!ToolReadGameFile(argv[0], &bytes, &error)) return ToolError("acf list: %s", error.c_str());
  // The game's reader decides whether the file loads at all.
  CriAtomTblAcf acf;
  if (!acf.Load(bytes.data(), bytes.size())) {
    return ToolError("acf list: %s: not a readable settings file: %s", argv[0],
                     ToolRefusalReason(acf.GetLoadFault(), "refused").c_str());
  }
  std::string text;
  Append(&text, "settings file %s: version 0x%08X\n", acf.GetName(), acf.GetFormatVersion());
  for (uint32_t row = 0; row < acf.GetNumCategories(); ++row) {
    AcfCategoryInfo info{};
    if (acf.GetCategoryInfo(static_cast<uint16_t>(row), &info) == 0) continue;
    Append(&text, "category %u %s group=%u\n", info.id, info.name != nullptr ? info.name : "-",
           static_cast<unsigned>(info.group));
  }
  for (uint32_t row = 0; row < acf.GetNumSelectors(); ++row) {
    const char* name = acf.GetSelectorName(static_cast<uint16_t>(row));
    Append(&text, "selector %s", name != nullptr ? name : "-");
    uint16_t first = 0;
    const uint16_t count = acf.GetNumSelectorLabels(static_cast<uint16_t>(row), &first);
    for (uint16_t i = 0; i < count; ++i) {
      const char* label = acf.GetSelectorLabelName(static_cast<uint16_t>(first + i));
      Append(&text, " %s", label != nullptr ? label : "-");
    }
    text += "\n";
  }
  for (int32_t row = 0; row < acf.GetNumGameVariables(); ++row) {
    AcfGameVariableInfo info{};
    if (acf.GetGameVariableInfoByRow(static_cast<uint16_t>(row), &info) == 0) continue;
    Append(&text, "variable %u %s %g\n", static_cast<unsigned>(info.id), info.name[0] != '\0' ? info.name : "-",
           static_cast<double>(info.value));
  }
  for (uint32_t row = 0; row < acf.GetNumGlobalAisacs(); ++row) {
    const char* name = acf.GetGlobalAisacName(static_cast<uint16_t>(row));
    Append(&text, "global_aisac %s\n", name != nullptr ? name : "-");
  }
  for (uint32_t id = 0; id < acf.GetInfo().aisac_control_count; ++id) {
    const char* name = acf.GetAisacControlName(static_cast<uint16_t>(id));
    Append(&text, "aisac_control %s\n", name != nullptr ? name : "-");
  }
  for (uint32_t index = 0; index < acf.GetNumDspSettings(); ++index) {
    const char* name = acf.GetDspSettingName(static_cast<int32_t>(index));
    AcfDspSetting setting{};
    if (name == nullptr || acf.GetDspSetting(name, &setting) == 0) continue;
    Append(&text, "dsp_setting %s: %u buses, %u snapshots\n", name, static_cast<unsigned>(setting.bus_count),
           static_cast<unsigned>(setting.snapshot_count));
  }
  return ToolPrint(text, "acf list");
}

}  // namespace

int AcfBuildCommand(int argc, char** argv) {
  ToolCaptureKitMessages();
  return Build(argc - 1, argv + 1);
}

int AcfListCommand(int argc, char** argv) {
  ToolCaptureKitMessages();
  return List(argc - 1, argv + 1);
}
