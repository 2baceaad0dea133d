// "q7tool flash render PACKAGE_OR_FILE OUT.png [--label L] [--frames N]
// [--width W] [--height H] [--gpu vulkan|null] [--font BASE] [--text KEY=VALUE]...": plays a flash movie the way
// the game shows a screen and writes the frame it shows. The movie is a
// flash package (".ktc" with "flash.sfl", "texture.srd" and its companions,
// and an optional "data_3d.dat") or a bare flash file (with "texture.srd"
// beside it when there is one). It is loaded into a slot of the flash
// manager, sent to the label (the first frame without one), advanced N logic
// frames (1 by default) through the manager's posted advances and updates,
// and drawn by the screen composition into the INTEGRATE layer of a picture
// of W x H pixels (960 x 540 by default) showing the 1920 x 1080 virtual screen.
// Text fields print with the font BASE.stx / BASE.srdv (as `q7tool font
// build` writes it) in font slot 0; without --font they show nothing. Each
// --text puts VALUE (UTF-8, printer tags allowed) under KEY in the slot's text
// dictionary: a field's "<?KEY?>" tag shows it.
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "files/package_index.h"
#include "flash/flash_shader_set.h"
#include "flash/game_flash_file_check.h"
#include "flash/game_flash_manager.h"
#include "flash/game_flash_ui_tag_manager.h"
#include "flash/game_screen_manager.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "kernel/string_hash.h"
#include "kernel/task_server.h"
#include "platform/png.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "text/font.h"
#include "tool_common.h"
#include "tool_render_engine.h"
#include "writers/ktc_writer.h"

namespace {

constexpr int32_t kMaxSide = 4096;
constexpr int32_t kMaxFrames = 100000;
constexpr uint32_t kBackground = 0xFF302020u;

struct FlashInput {
  std::vector<uint8_t> flash, srd, srdi, srdv, table;
};

std::string Directory(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool ReadPackage(const std::string& path, FlashInput* in, std::string* error) {
  std::vector<uint8_t> image;
  if (!ToolReadGameFile(path, &image, error)) return false;
  KtcNode root;
  uint32_t alignment = 0;
  if (!KtcRead(image.data(), image.size(), &root, &alignment, error)) {
    *error = path + ": " + *error;
    return false;
  }
  struct Wanted {
    const char* name;
    std::vector<uint8_t>* out;
    bool required;
  };
  const Wanted wanted[] = {{GameFlashManager::kFlashFileName, &in->flash, true},
                           {GameFlashManager::kTextureFileName, &in->srd, true},
                           {"texture.srdi", &in->srdi, false},
                           {"texture.srdv", &in->srdv, false},
                           {GameFlashManager::kTable3DFileName, &in->table, false}};
  for (const Wanted& w : wanted) {
    bool found = false;
    if (ToolPackageTopEntry(path, root, w.name, w.out, &found, error)) continue;
    if (found) {
      *error = path + ": \"" + w.name + "\": " + *error;
      return false;
    }
    if (w.required) {
      *error = path + ": the package has no \"" + w.name + "\"";
      return false;
    }
  }
  return true;
}

bool ReadInput(const std::string& path, FlashInput* in, std::string* error) {
  if (path.size() >= 4 && (path.compare(path.size() - 4, 4, ".ktc") == 0 || path.compare(path.size() - 4, 4, ".KTC") == 0))
    return ReadPackage(path, in, error);
  if (!ToolReadGameFile(path, &in->flash, error)) return false;
  const std::string textures = Directory(path) + GameFlashManager::kTextureFileName;
  std::vector<uint8_t> probe;
  std::string ignored;
  if (ToolReadFile(textures, &probe, &ignored))
    return ToolReadResourceContainer(textures, &in->srd, &in->srdi, &in->srdv, error);
  return true;
}

// UTF-8 to UTF-16 (the basic plane); false on a malformed or longer sequence.
bool Utf8ToUtf16(const std::string& in, std::u16string* out) {
  for (size_t i = 0; i < in.size();) {
    const uint8_t c = uint8_t(in[i]);
    const size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 0;
    if (length == 0 || i + length > in.size()) return false;
    uint32_t cp = length == 1 ? c : length == 2 ? (c & 0x1Fu) : (c & 0x0Fu);
    for (size_t k = 1; k < length; ++k) {
      const uint8_t next = uint8_t(in[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      cp = cp << 6 | (next & 0x3Fu);
    }
    out->push_back(char16_t(cp));
    i += length;
  }
  return true;
}

bool ParseInt(const char* text, int32_t low, int32_t high, int32_t* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  *out = int32_t(v);
  return true;
}

// Records the frame (a clear, then the screen composition's INTEGRATE layer), plays it and reads it back.
bool DrawFrame(KtGraphicServer* server, GameScreenManager* screen, KtRenderTarget* target, std::vector<uint8_t>* rgba,
               std::string* error) {
  KtDynamicPacketServer pool(1 << 24);
  KtDynamicPacket packet("main", 0x40000);
  KtEnv env("main", &packet);
  KtGraphicBindThread(&env, &packet, 0);
  env.BeginFrame();
  KtPassNode* node = env.GetPassNode(kKtPassRender);  // larger key first: the clear leads
  env.SetPassNode(node);
  env.SetRenderTarget(0, target);
  env.SetVirtualScreen(1920.0f, 1080.0f);
  env.SetClearColor(kBackground);
  env.SetDrawCallback(&KtEngineClearColorCallback);
  const bool cleared = env.AddDrawCommand(node, FLT_MAX, 0) != nullptr;
  env.SetDefaultDrawCallback();
  screen->BuildDrawList();
  screen->Draw2D(node, -1, 0.0f);
  if (cleared) {
    const KtDrawCommandList lists[1] = {env.commands()};
    KtEnv::GatherCommands(env.root(), lists, 1);
    KtEnv::ExecuteNodes(env.root());
  }
  const bool executed = cleared && server->FinishAndExecuteCommandList(true);
  env.EndFrame();
  KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
  if (!executed) {
    *error = "the frame could not be recorded or played";
    return false;
  }
  int32_t width = 0, height = 0;
  if (!server->ReadBackTarget(target, rgba, &width, &height)) {
    *error = "the target could not be read back";
    return false;
  }
  return true;
}

}  // namespace

// argv[0] is "render".
int FlashRenderCommand(int argc, char** argv) {
  std::vector<const char*> positional;
  std::string label, font;
  std::vector<std::pair<std::string, std::u16string>> texts;
  int32_t frames = 0, width = 960, height = 540;
  platform::GpuBackendKind backend = platform::GpuBackendKind::kVulkan;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const bool valued = std::strcmp(a, "--label") == 0 || std::strcmp(a, "--frames") == 0 ||
                        std::strcmp(a, "--width") == 0 || std::strcmp(a, "--height") == 0 ||
                        std::strcmp(a, "--gpu") == 0 || std::strcmp(a, "--font") == 0 ||
                        std::strcmp(a, "--text") == 0;
    if (valued && i + 1 >= argc) return ToolError("flash render: option \"%s\" needs a value", a);
    const char* value = valued ? argv[++i] : nullptr;
    if (std::strcmp(a, "--label") == 0) {
      label = value;
    } else if (std::strcmp(a, "--font") == 0) {
      font = value;
    } else if (std::strcmp(a, "--text") == 0) {
      const char* equals = std::strchr(value, '=');
      std::u16string text;
      if (equals == nullptr || equals == value || !Utf8ToUtf16(equals + 1, &text))
        return ToolError("flash render: bad text \"%s\" (KEY=VALUE, UTF-8)", value);
      texts.emplace_back(std::string(value, equals), text);
    } else if (std::strcmp(a, "--frames") == 0) {
      if (!ParseInt(value, 0, kMaxFrames, &frames)) return ToolError("flash render: bad frame count \"%s\"", value);
    } else if (std::strcmp(a, "--width") == 0) {
      if (!ParseInt(value, 1, kMaxSide, &width)) return ToolError("flash render: bad width \"%s\"", value);
    } else if (std::strcmp(a, "--height") == 0) {
      if (!ParseInt(value, 1, kMaxSide, &height)) return ToolError("flash render: bad height \"%s\"", value);
    } else if (std::strcmp(a, "--gpu") == 0) {
      if (!ToolParseGpu(value, &backend)) return ToolError("flash render: unknown GPU \"%s\"", value);
    } else if (a[0] == '-' && a[1] != '\0') {
      return ToolError("flash render: unknown option \"%s\"", a);
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) return ToolUsageError("flash", "render");
  const std::string input = positional[0], output = positional[1];

  FlashInput in;
  std::string error;
  if (!ReadInput(input, &in, &error)) return ToolError("%s", error.c_str());
  // The flash data's faults first, before any device starts.
  char reason[256] = {};
  if (!GameFlashCheckFile(in.flash.data(), in.flash.size(), reason, sizeof(reason)))
    return ToolError("%s: the flash data is refused: %s", input.c_str(), reason);
  ToolRenderEngine engine;
  if (!engine.Start(backend, "flash render", &error)) return ToolError("flash render: %s", error.c_str());
  if (!CreateFlashShaders()) return ToolError("flash render: the flash shaders could not be made");
  std::vector<uint8_t> stx, srdv;  // the font slot reads them while the frame draws
  if (!font.empty()) {
    if (!ToolReadFile(font + ".stx", &stx, &error) || !ToolReadFile(font + ".srdv", &srdv, &error))
      return ToolError("%s", error.c_str());
    if (!KtTextSetFontTextureData(0, stx.data(), stx.size(), srdv.data(), srdv.size()))
      return ToolError("%s: not a font the game reads", font.c_str());
  }
  Kt2ResourceFile textures;
  if (!in.srd.empty() &&
      !Kt2ResourceFile::Load(&textures, in.srd.data(), in.srd.size(), in.srdi.empty() ? nullptr : in.srdi.data(),
                             in.srdi.size(), in.srdv.empty() ? nullptr : in.srdv.data(), in.srdv.size(),
                             Kt2ResourceFactory::GetInstance()))
    return ToolError("%s: \"texture.srd\": the game's loader refuses it", input.c_str());

  // No window-command poster: every request and operation runs at once, as
  // on the window thread.
  GameFlashManager* manager = GameFlashManager::Create();
  KtTaskServer tasks;
  KtTask* root = new KtTask(&tasks, "TaskRoot");
  GameScreenManager* screen = GameScreenManager::Create(root);
  int status = 0;
  const int32_t slot = manager->LoadFromMemory(in.flash.data(), in.flash.size(), &textures,
                                               in.table.empty() ? nullptr : in.table.data(), in.table.size(),
                                               "flash render", -1);
  if (!manager->IsLoaded(slot)) {
    status = ToolError("%s: the flash data or its textures are refused", input.c_str());
  } else if (!label.empty() && manager->GotoLabelName(slot, label.c_str(), 1) == 0) {
    status = ToolError("%s: no label \"%s\"", input.c_str(), label.c_str());
  } else {
    if (!texts.empty()) {
      CreateUiTagManager();
      manager->CreateTextDictionary(slot, int32_t(texts.size()));
      for (const auto& [key, text] : texts) manager->SetDictionaryText(slot, KtStringHash(key.c_str()), text.c_str());
    }
    if (label.empty()) manager->GotoFrame(slot, 0, 1);
    manager->Update();  // the goto is carried out: the label's frame shows
    for (int32_t f = 0; f < frames; ++f) {
      manager->PostAdvanceAll();
      manager->Update();
    }
    KtRenderTargetRecord record;
    record.name = "flash render target";
    record.kind = kKtRenderTargetKindColor;
    record.width = record.pitch = width;
    record.height = height;
    record.image_size = uint64_t{4} * uint32_t(width) * uint32_t(height);
    auto* target = new KtRenderTarget(record);
    std::vector<uint8_t> rgba;
    if (target->GetColorView() == nullptr) {
      status = ToolError("flash render: the device could not make a %d x %d render target", width, height);
    } else if (!DrawFrame(engine.server(), screen, target, &rgba, &error)) {
      status = ToolError("flash render: %s", error.c_str());
    } else if (!platform::WritePng(output, uint32_t(width), uint32_t(height), rgba.data(), uint32_t(width) * 4,
                                   &error)) {
      status = ToolError("%s: %s", output.c_str(), error.c_str());
    }
    KtReleaseRenderTarget(target);
  }
  root->DestroyNow();
  GameFlashManager::Destroy();
  if (!texts.empty()) DestroyUiTagManager();
  ReleaseFlashShaders();
  return status;
}
