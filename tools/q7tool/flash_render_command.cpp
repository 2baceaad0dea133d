// "q7tool flash render PACKAGE_OR_FILE OUT.png [--label L] [--frames N]
// [--width W] [--height H] [--gpu vulkan|null] [--font BASE] [--text KEY=VALUE]...
// [--3d] [--anime3d LABEL] [--camera X,Y,Z]": plays a flash movie the way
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
//
// --3d turns the player's 3D flag on and puts it on layer 0: it is drawn by
// the composition's 3D pass of view 0 (before the 2D layer), with a depth
// target, seen by the tool's camera. The camera looks along +z at the centre
// of the 1920 x 1080 screen laid on the plane z = 0 (100 flash units a world
// unit, y up: the screen spans x 0 to 19.2, y 0 to -10.8), from the eye
// (9.6, -5.4, -16.6277), where its 60-degree horizontal field of view spans
// the screen's width; so a 3D player at position 0 without rotation covers
// the pixels it covers in 2D. --camera moves the eye (world units); it still
// looks at the screen's centre. Text fields of a 3D player are font sprites,
// which the tool does not draw. --anime3d starts the package's 3D animation
// table at LABEL before the first frame; it moves the player in 2D (position
// in pixels) and in 3D (in world units) alike.
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "files/package_index.h"
#include "flash/flash_shader_set.h"
#include "formats/game_flash_file_check.h"
#include "flash/game_flash_manager.h"
#include "flash/game_flash_ui_tag_manager.h"
#include "flash/game_screen_manager.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_target.h"
#include "flash/game_flash_anime3d.h"
#include "graphics/camera_block.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_math.h"
#include "kernel/string_hash.h"
#include "kernel/task_server.h"
#include "platform/png.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "text/font.h"
#include "tool_common.h"
#include "tool_render_engine.h"
#include "writers/ktc_writer.h"
#include "writers/stx_writer.h"

namespace {

constexpr int32_t kMaxSide = 4096;
constexpr int32_t kMaxFrames = 100000;
constexpr uint32_t kBackground = 0xFF302020u;
// The 3D pass's camera: the screen's centre on z = 0 and the eye in front of
// it at the distance where a 60-degree horizontal field of view spans 19.2 units.
constexpr float kScreenCentre[3] = {9.6f, -5.4f, 0.0f};
constexpr float kEyeDistance = 16.6277f;  // 9.6 / tan(30 degrees)
constexpr float kFieldOfView = 60.0f, kNear = 0.1f, kFar = 5000.0f;
constexpr int32_t kLayer3D = 0;  // view 0; the composition's pass 17

// The frame's 3D pass: on when the player is 3D, with the eye of the camera.
struct Pass3D {
  bool on = false;
  float eye[3] = {kScreenCentre[0], kScreenCentre[1], kScreenCentre[2] - kEyeDistance};
};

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

// "X,Y,Z": three finite numbers.
bool ParseXyz(const char* text, float out[3]) {
  const char* p = text;
  for (int32_t i = 0; i < 3; ++i) {
    char* end = nullptr;
    const float v = std::strtof(p, &end);
    if (end == p || !(v >= -FLT_MAX && v <= FLT_MAX)) return false;
    out[i] = v;
    if (i < 2 && *end != ',') return false;
    p = end + (i < 2 ? 1 : 0);
  }
  return *p == '\0';
}

bool ParseInt(const char* text, int32_t low, int32_t high, int32_t* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  *out = int32_t(v);
  return true;
}

// Records the frame (a clear, then the 3D pass when it is on and the screen
// composition's INTEGRATE layer), plays it and reads it back.
bool DrawFrame(KtGraphicServer* server, GameScreenManager* screen, KtRenderTarget* target, KtRenderTarget* depth,
               const Pass3D& pass3d, std::vector<uint8_t>* rgba, std::string* error) {
  KtDynamicPacketServer pool(1 << 24);
  KtDynamicPacket packet("main", 0x40000);
  KtEnv env("main", &packet);
  KtGraphicBindThread(&env, &packet, 0);
  env.BeginFrame();
  KtPassNode* node = env.GetPassNode(kKtPassRender);  // larger key first: the clear leads
  env.SetPassNode(node);
  env.SetRenderTarget(0, target);
  if (depth != nullptr) env.SetRenderTarget(kKtRenderTargetDepth, depth);
  env.SetVirtualScreen(1920.0f, 1080.0f);
  env.SetClearColor(kBackground);
  env.SetDrawCallback(depth != nullptr ? &KtEngineClearColorDepthCallback : &KtEngineClearColorCallback);
  const bool cleared = env.AddDrawCommand(node, FLT_MAX, 0) != nullptr;
  env.SetDefaultDrawCallback();
  screen->BuildDrawList();
  if (pass3d.on) {
    env.PushState();
    KtMatrix view;
    const KtVector eye{pass3d.eye[0], pass3d.eye[1], pass3d.eye[2], 1.0f};
    const KtVector at{kScreenCentre[0], kScreenCentre[1], kScreenCentre[2], 1.0f};
    const KtVector up{0.0f, 1.0f, 0.0f, 0.0f};
    MatrixLookAt(&view, &eye, &at, &up);
    env.SetViewMatrix(view, nullptr);
    // The picture's shape, which the state learns from a target only through
    // the engine's registered graphic server (the tool's is not).
    if (KtScreenBlock* block = env.GetWritableScreen()) {
      block->aspect_x = 1.0f;
      block->aspect_y = float(target->GetHeight()) / float(target->GetWidth());
    }
    env.SetProjection(kFieldOfView, kNear, kFar, 1.0f, 1.0f);
    env.ChangeStateFlags(kKtStateProjectionDirty | kKtStateViewProjectionDirty, 0);
    // View 0's opaque and 3D UI nodes are the one node of the picture.
    screen->SetCurrentView(0, node, node);
    screen->PrePhase3(2);
    screen->PrePhase3(17);
    screen->SetCurrentView(0, nullptr, nullptr);
    env.PopState();
  }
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
  Pass3D pass3d;
  std::string anime3d;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const bool valued = std::strcmp(a, "--label") == 0 || std::strcmp(a, "--frames") == 0 ||
                        std::strcmp(a, "--width") == 0 || std::strcmp(a, "--height") == 0 ||
                        std::strcmp(a, "--gpu") == 0 || std::strcmp(a, "--font") == 0 ||
                        std::strcmp(a, "--text") == 0 || std::strcmp(a, "--anime3d") == 0 ||
                        std::strcmp(a, "--camera") == 0;
    if (valued && i + 1 >= argc) return ToolError("flash render: option \"%s\" needs a value", a);
    const char* value = valued ? argv[++i] : nullptr;
    if (std::strcmp(a, "--label") == 0) {
      label = value;
    } else if (std::strcmp(a, "--3d") == 0) {
      pass3d.on = true;
    } else if (std::strcmp(a, "--anime3d") == 0) {
      anime3d = value;
    } else if (std::strcmp(a, "--camera") == 0) {
      if (!ParseXyz(value, pass3d.eye)) return ToolError("flash render: bad camera \"%s\" (X,Y,Z)", value);
    } else if (std::strcmp(a, "--font") == 0) {
      font = value;
    } else if (std::strcmp(a, "--text") == 0) {
      const char* equals = std::strchr(value, '=');
      std::u16string text;
      if (equals == nullptr || equals == value || !StxUtf8ToUtf16(equals + 1, &text))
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
  } else if (!anime3d.empty() && manager->GetAnime3DTable(slot) == nullptr) {
    status = ToolError("%s: no 3D animation table (\"%s\")", input.c_str(), GameFlashManager::kTable3DFileName);
  } else if (!anime3d.empty() && manager->GetAnime3DTable(slot)->Play(anime3d.c_str()) == 0) {
    status = ToolError("%s: no 3D animation label \"%s\"", input.c_str(), anime3d.c_str());
  } else {
    if (pass3d.on) {
      manager->SetDraw3D(slot, 1);
      manager->SetLayer(slot, kLayer3D);
    }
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
    KtRenderTarget* depth = nullptr;
    if (pass3d.on) {
      record.name = "flash render depth";
      record.kind = kKtRenderTargetKindDepth;
      depth = new KtRenderTarget(record);
    }
    std::vector<uint8_t> rgba;
    if (target->GetColorView() == nullptr || (depth != nullptr && depth->GetDepthView() == nullptr)) {
      status = ToolError("flash render: the device could not make a %d x %d render target", width, height);
    } else if (!DrawFrame(engine.server(), screen, target, depth, pass3d, &rgba, &error)) {
      status = ToolError("flash render: %s", error.c_str());
    } else if (!platform::WritePng(output, uint32_t(width), uint32_t(height), rgba.data(), uint32_t(width) * 4,
                                   &error)) {
      status = ToolError("%s: %s", output.c_str(), error.c_str());
    }
    KtReleaseRenderTarget(target);
    if (depth != nullptr) KtReleaseRenderTarget(depth);
  }
  root->DestroyNow();
  GameFlashManager::Destroy();
  if (!texts.empty()) DestroyUiTagManager();
  ReleaseFlashShaders();
  return status;
}
