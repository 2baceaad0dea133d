#include "text_picture.h"

#include <cfloat>
#include <cmath>

#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "text/text_print.h"

namespace {

constexpr float kMargin = 8.0f;

void SetUpPrinter(const TextPictureOptions& o) {
  KtTextSetFont(0);
  KtTextSetTagEnable(o.tags ? 1 : 0);
  KtTextSetBidi(o.bidi ? 1 : 0);
  KtTextSetColor(o.color);
  KtTextSetSize(o.size);
  KtTextSetAlign(o.align);
  KtTextSetShadowType(o.shadow);
  KtTextSetShadowColor(o.shadow_color);
  KtTextSetShadowOffset(o.shadow_offset, o.shadow_offset);
  KtTextSetShadowSinglePass(o.copies ? 0 : 1);
}

// Records the frame (a clear, then the printed text), plays it and reads the target back.
bool Draw(KtGraphicServer* server, KtEnv& env, const std::u16string& text, const TextPictureOptions& o, float x,
          float y, KtRenderTarget* target, std::vector<uint8_t>* rgba, std::string* error) {
  env.BeginFrame();
  KtPassNode* node = env.GetPassNode(kKtPassRender);  // larger key first: the clear leads
  env.SetPassNode(node);
  env.SetRenderTarget(0, target);
  env.SetVirtualScreen(float(o.width), float(o.height));
  env.SetClearColor(o.background);
  env.SetDrawCallback(&KtEngineClearColorCallback);
  const bool cleared = env.AddDrawCommand(node, FLT_MAX, 0) != nullptr;
  env.SetDefaultDrawCallback();
  env.SetCullMode(0);
  KtTextPrint(x, y, text.c_str());
  KtTextFlushOverlay();
  const bool recorded = env.commands().count > 1;
  if (cleared) {
    const KtDrawCommandList lists[1] = {env.commands()};
    KtEnv::GatherCommands(env.root(), lists, 1);
    KtEnv::ExecuteNodes(env.root());
  }
  const bool executed = cleared && server->FinishAndExecuteCommandList(true);
  env.EndFrame();
  if (!cleared || !executed) {
    *error = "the frame could not be recorded or played";
    return false;
  }
  if (!recorded) {
    *error = "the text draws nothing (none of its characters is in the font)";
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

bool DrawTextPicture(KtGraphicServer* server, const std::u16string& text, const TextPictureOptions& options,
                     std::vector<uint8_t>* rgba, int32_t* width, int32_t* height, std::string* error) {
  TextPictureOptions o = options;
  // The frame memory and environment of the drawing thread; measuring takes frame memory too.
  KtDynamicPacketServer pool(1 << 24);
  KtDynamicPacket packet("main", 0x10000);
  KtEnv env("main", &packet);
  KtGraphicBindThread(&env, &packet, 0);
  SetUpPrinter(o);
  const float shadow = o.shadow != 0 ? std::fabs(o.shadow_offset) : 0.0f;
  float text_width = 0.0f, text_height = 0.0f;
  KtTextMeasureSize(text.c_str(), 0, &text_width, &text_height);
  text_width += 2.0f * shadow;
  text_height += 2.0f * shadow;
  if (o.width == 0) o.width = int32_t(std::ceil(text_width)) + 2 * int32_t(kMargin);
  if (o.height == 0) o.height = int32_t(std::ceil(text_height)) + 2 * int32_t(kMargin);
  bool drawn = false;
  if (o.width > kTextPictureMaxSide || o.height > kTextPictureMaxSide) {
    *error = "the picture would be " + std::to_string(o.width) + " x " + std::to_string(o.height) +
             " pixels (at most " + std::to_string(kTextPictureMaxSide) + " a side)";
  } else {
    KtRenderTargetRecord record;
    record.name = "text picture";
    record.kind = kKtRenderTargetKindColor;
    record.width = record.pitch = o.width;
    record.height = o.height;
    record.image_size = uint64_t{4} * uint32_t(o.width) * uint32_t(o.height);
    auto* target = new KtRenderTarget(record);
    const float x = o.align == 1   ? float(o.width) * 0.5f
                    : o.align == 2 ? float(o.width) - kMargin - shadow
                                   : kMargin + shadow;
    if (target->GetColorView() == nullptr) {
      *error = "the device could not make a " + std::to_string(o.width) + " x " + std::to_string(o.height) +
               " render target";
    } else {
      drawn = Draw(server, env, text, o, x, kMargin + shadow, target, rgba, error);
    }
    KtReleaseRenderTarget(target);
  }
  KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
  *width = o.width;
  *height = o.height;
  return drawn;
}
