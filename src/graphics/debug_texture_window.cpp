#include "graphics/debug_texture_window.h"

#include <algorithm>
#include <cstdio>

#include "graphics/camera_block.h"
#include "graphics/d3d_resource.h"
#include "graphics/debug_draw_settings.h"
#include "graphics/draw_command.h"
#include "graphics/draw_execution.h"
#include "graphics/env.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_target.h"

Kt2DebugTextureWindow::Kt2DebugTextureWindow(const char* title) : KtDebugWindowBase(title, 1, "") {}

Kt2DebugTextureWindow::~Kt2DebugTextureWindow() { KtD3DSafeRelease(texture_); }

const char* Kt2DebugTextureWindow::FormatTitle(char* buffer, size_t size, const char* texture_name) {
  if (buffer == nullptr || size == 0) return "";
  std::snprintf(buffer, size, "%s - Texture2 Viewer", texture_name != nullptr ? texture_name : "");
  return buffer;
}

void Kt2DebugTextureWindow::SetTexture(KtD3DResourceTexture2D* texture) {
  if (texture == texture_) return;
  if (texture != nullptr) texture->AddRef();
  KtD3DSafeRelease(texture_);
  texture_ = texture;
}

void Kt2DebugTextureWindow::SetRect(float left, float top, float right, float bottom) {
  rect_[0] = left;
  rect_[1] = top;
  rect_[2] = right;
  rect_[3] = bottom;
}

void Kt2DebugTextureWindow::GetRect(float* left, float* top, float* right, float* bottom) const {
  if (left != nullptr) *left = rect_[0];
  if (top != nullptr) *top = rect_[1];
  if (right != nullptr) *right = rect_[2];
  if (bottom != nullptr) *bottom = rect_[3];
}

void Kt2DebugTextureWindow::OnMove(int32_t x, int32_t y) {
  const float width = rect_[2] - rect_[0], height = rect_[3] - rect_[1];
  SetRect(float(x), float(y), float(x) + width, float(y) + height);
}

void Kt2DebugTextureWindow::OnResize(int32_t width, int32_t height) {
  rect_[2] = rect_[0] + float(width);
  rect_[3] = rect_[1] + float(height);
}

void Kt2DebugTextureWindow::Draw() { DrawTo(KtGraphicGetCurrentEnv()); }

bool Kt2DebugTextureWindow::DrawTo(KtEnv* env) {
  const KtDebugDrawSettings& settings = KtGetDebugDrawSettings();
  KtD3DResourceTexture2D* texture = _ShownTexture();
  if (env == nullptr || !open_ || settings.draw_windows == 0 || texture == nullptr) return false;
  const float right = rect_[0] + (rect_[2] - rect_[0]) * settings.scale_x;
  const float bottom = rect_[1] + (rect_[3] - rect_[1]) * settings.scale_y;
  // The environment's own virtual screen; the game's 1920 x 1080 without one.
  const KtScreenBlock* screen = env->screen();
  const bool sized = screen != nullptr && screen->virtual_half_width > 0.0f && screen->virtual_half_height > 0.0f;
  const float half_width = sized ? screen->virtual_half_width : 960.0f;
  const float half_height = sized ? screen->virtual_half_height : 540.0f;
  env->PushState();
  env->SetDrawCallback(&KtDebugPictureCallback);
  KtDrawCommand* command = env->AddDrawCommand(nullptr, 0.0f, sizeof(KtDebugPictureDraw));
  if (command != nullptr) {
    auto* draw = static_cast<KtDebugPictureDraw*>(command->payload());
    draw->texture = texture;
    draw->point_filter = settings.point_filter;
    draw->reserved = 0;
    draw->left = rect_[0] / half_width - 1.0f;
    draw->top = 1.0f - rect_[1] / half_height;
    draw->right = right / half_width - 1.0f;
    draw->bottom = 1.0f - bottom / half_height;
  }
  env->PopState();
  return command != nullptr;
}

namespace {

// One axis of the copy: the destination span [a, b) in pixels of a target
// `size` long, cut to the target, and the source span [0, source) cut the same.
bool CutSpan(float a, float b, int32_t size, int32_t source, int32_t* out_a, int32_t* out_b, int32_t* in_a,
             int32_t* in_b) {
  if (b <= a || size <= 0 || source <= 0) return false;
  const float cut_a = std::max(a, 0.0f), cut_b = std::min(b, float(size));
  if (cut_b <= cut_a) return false;
  const float scale = float(source) / (b - a);
  *out_a = int32_t(cut_a + 0.5f);
  *out_b = int32_t(cut_b + 0.5f);
  *in_a = std::clamp(int32_t((cut_a - a) * scale + 0.5f), 0, source);
  *in_b = std::clamp(int32_t((cut_b - a) * scale + 0.5f), 0, source);
  return *out_b > *out_a && *in_b > *in_a;
}

}  // namespace

int32_t KtDebugPictureCallback(const KtDrawCommand* command, const KtRenderPipeline* pipeline, void*) {
  if (command == nullptr || pipeline == nullptr || pipeline->targets == nullptr) return 0;
  platform::GpuContext* context = KtDrawGetExecutor().context();
  const auto* draw = static_cast<const KtDebugPictureDraw*>(command->payload());
  auto* target = static_cast<KtRenderTarget*>(pipeline->targets->targets[kKtRenderTargetColor0]);
  if (context == nullptr || target == nullptr || draw->texture == nullptr) return 0;
  platform::GpuTexture2D* destination = target->GetTexture();
  platform::GpuTexture2D* source = draw->texture->GetTexture();
  if (destination == nullptr || source == nullptr) return 0;
  const platform::GpuTextureDesc& out = destination->desc();
  const platform::GpuTextureDesc& in = source->desc();
  // Clip space to pixels: x from the left, y from the top.
  const float width = float(out.width), height = float(out.height);
  platform::GpuRect to{}, from{};
  if (!CutSpan((draw->left + 1.0f) * 0.5f * width, (draw->right + 1.0f) * 0.5f * width, int32_t(out.width),
               int32_t(in.width), &to.left, &to.right, &from.left, &from.right) ||
      !CutSpan((1.0f - draw->top) * 0.5f * height, (1.0f - draw->bottom) * 0.5f * height, int32_t(out.height),
               int32_t(in.height), &to.top, &to.bottom, &from.top, &from.bottom))
    return 0;
  context->BlitTexture(destination, to, source, from,
                       draw->point_filter != 0 ? platform::GpuFilter::kPoint : platform::GpuFilter::kLinear);
  return 1;
}
