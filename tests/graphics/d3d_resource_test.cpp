// The device-object wrappers over the null GPU: every wrapper is made again
// from its stored description when the graphic server replaces a lost device,
// and its owners keep the same wrapper.
#include "graphics/d3d_resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/graphic_server.h"
#include "graphics/render_target.h"
#include "kernel/game_server.h"
#include "platform/gpu/gpu_context.h"
#include "platform/window.h"

namespace {

using platform::GpuFormat;

class D3DResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::WindowDesc desc;
    desc.class_name = "D3DResourceTest";
    desc.client_width = 64;
    desc.client_height = 64;
    desc.vulkan = false;
    window_ = std::make_unique<platform::NullWindow>(desc);
    KtGraphicServerSettings settings;
    settings.size_index = 6;
    settings.backend = platform::GpuBackendKind::kNull;
    server_ = std::make_unique<KtGraphicServer>(settings, window_.get());
    ASSERT_EQ(KtGraphicServer::GetInstance(), server_.get());
  }
  void TearDown() override { server_.reset(); }

  // The record's lines that start with one of the creation calls, in order.
  std::vector<std::string> Creations() {
    std::vector<std::string> out;
    for (const std::string& line : server_->GetDevice()->GetCallRecord()) {
      for (const char* call : {"CreateTexture2D wr_", "CreateShaderResourceView wr_", "CreateRenderTargetView wr_",
                               "CreateDepthStencilView wr_", "CreateSamplerState", "CreatePixelShader", "CreateVertexShader"})
        if (line.rfind(call, 0) == 0) out.push_back(line);
    }
    return out;
  }
  // The first level of a texture, read back through a staging copy.
  std::vector<uint8_t> ReadBack(platform::GpuTexture2D* texture) {
    platform::GpuTextureDesc desc = texture->desc();
    desc.usage = platform::GpuUsage::kStaging;
    desc.bind = 0;
    desc.name = "readback";
    auto staging = server_->GetDevice()->CreateTexture2D(desc, nullptr);
    platform::GpuContext* context = server_->GetImmediateContext();
    context->CopyResource(staging.get(), texture);
    platform::GpuMappedTexture mapped;
    if (!context->Map(staging.get(), platform::GpuMapMode::kRead, &mapped)) return {};
    const auto* bytes = static_cast<const uint8_t*>(mapped.data);
    std::vector<uint8_t> out(bytes, bytes + size_t{mapped.row_pitch} * desc.height);
    context->Unmap(staging.get());
    return out;
  }

  std::unique_ptr<platform::NullWindow> window_;
  std::unique_ptr<KtGraphicServer> server_;
};

platform::GpuTextureDesc TextureDesc(uint32_t bind, GpuFormat format = GpuFormat::kRgba8Unorm) {
  platform::GpuTextureDesc desc;
  desc.width = 2;
  desc.height = 2;
  desc.format = format;
  desc.bind = bind;
  return desc;
}

TEST_F(D3DResourceTest, DeviceLossMakesEveryWrapperAgainFromItsDescription) {
  KtD3DDeviceChildServer* children = KtD3DDeviceChildServer::GetInstance();
  const int32_t resources = children->GetCount(kKtD3DListResources);
  const int32_t views = children->GetCount(kKtD3DListViews);

  const uint8_t texels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const platform::GpuInitialData initial{texels, 8};
  auto* texture = new KtD3DResourceTexture2D("wr_tex", TextureDesc(platform::kGpuBindShaderResource), &initial, 1);
  auto* target = new KtD3DResourceTexture2D(
      "wr_rt", TextureDesc(platform::kGpuBindRenderTarget | platform::kGpuBindShaderResource), nullptr, 0);
  auto* depth = new KtD3DResourceTexture2D("wr_ds", TextureDesc(platform::kGpuBindDepthStencil,
                                                                GpuFormat::kD24UnormS8Uint), nullptr, 0);
  platform::GpuSamplerDesc sampler_desc;
  sampler_desc.address_u = platform::GpuAddressMode::kWrap;
  auto* sampler = new KtD3DResourceSamplerState("wr_sampler", sampler_desc);
  platform::GpuShaderResourceViewDesc view_desc;
  view_desc.format = GpuFormat::kRgba8Unorm;
  auto* view = new KtD3DResourceShaderResourceView("wr_srv", &view_desc, texture);
  auto* rtv = new KtD3DResourceRenderTargetView("wr_rtv", target);
  auto* dsv = new KtD3DResourceDepthStencilView("wr_dsv", depth);
  const uint8_t code[8] = {0x03, 0x02, 0x23, 0x07, 0, 0, 1, 0};
  auto* shader = new KtD3DResourcePixelShader("wr_ps", code, sizeof(code));
  auto* vertex = new KtD3DResourceVertexShader("wr_vs", code, 4);
  auto* back = new KtD3DResourceTexture2D("wr_back", server_->GetDisplayColorTarget()->GetTexture());

  EXPECT_EQ(children->GetCount(kKtD3DListResources), resources + 5);
  EXPECT_EQ(children->GetCount(kKtD3DListViews), views + 5);
  const std::vector<std::string> made = Creations();
  for (KtD3DDeviceChild* child : std::initializer_list<KtD3DDeviceChild*>{view, rtv, dsv, shader, vertex})
    EXPECT_EQ(child->GetListIndex(), kKtD3DListViews) << child->GetName();
  const platform::GpuTexture2D* old_texture = texture->GetTexture();
  ASSERT_NE(old_texture, nullptr);
  ASSERT_NE(back->GetTexture(), nullptr);

  server_->GetDevice()->SimulateDeviceLost();
  ASSERT_EQ(server_->Present(0, 0), kKtPresentDeviceRemoved);
  ASSERT_TRUE(server_->RestoreD3DDevice(-1));

  // The new device saw the same creations, resources before views.
  EXPECT_EQ(Creations(), made);
  EXPECT_EQ(made, (std::vector<std::string>{
                      "CreateTexture2D wr_tex 2x2 RGBA8 default sr data",
                      "CreateTexture2D wr_rt 2x2 RGBA8 default rt sr",
                      "CreateTexture2D wr_ds 2x2 D24S8 default ds",
                      "CreateSamplerState lll wrap clamp clamp bias 0 aniso 1 lod 0 3.40282e+38 border 1 1 1 1",
                      "CreateShaderResourceView wr_tex RGBA8 2d mips 0-0",
                      "CreateRenderTargetView wr_rt",
                      "CreateDepthStencilView wr_ds",
                      "CreatePixelShader 8 bytes",
                      "CreateVertexShader 4 bytes",
                  }));
  // Same wrappers, new objects that belong together, the texels back.
  ASSERT_NE(texture->GetTexture(), nullptr);
  EXPECT_NE(texture->GetTexture(), old_texture);
  EXPECT_EQ(view->GetView()->texture(), texture->GetTexture());
  EXPECT_EQ(rtv->GetView()->texture(), target->GetTexture());
  EXPECT_EQ(dsv->GetView()->texture(), depth->GetTexture());
  EXPECT_NE(sampler->GetSampler(), nullptr);
  EXPECT_EQ(sampler->GetSampler()->desc().address_u, platform::GpuAddressMode::kWrap);
  EXPECT_NE(shader->GetShader(), nullptr);
  ASSERT_NE(vertex->GetShader(), nullptr);
  EXPECT_EQ(vertex->GetShader()->byte_code().size(), 4u);
  EXPECT_EQ(ReadBack(texture->GetTexture()), std::vector<uint8_t>(texels, texels + 16));
  // A wrapper around somebody's texture has nothing to make it from.
  EXPECT_EQ(back->GetTexture(), nullptr);

  // Dropped by ReleaseAll, back with RecreateAll.
  children->ReleaseAll();
  EXPECT_EQ(texture->GetTexture(), nullptr);
  EXPECT_EQ(view->GetView(), nullptr);
  EXPECT_EQ(sampler->GetSampler(), nullptr);
  EXPECT_EQ(shader->GetShader(), nullptr);
  EXPECT_EQ(vertex->GetShader(), nullptr);
  children->RecreateAll();
  EXPECT_EQ(view->GetView()->texture(), texture->GetTexture());

  const std::vector<KtD3DDeviceChild*> all = {view, rtv, dsv, shader, vertex, texture, target, depth, sampler, back};
  for (KtD3DDeviceChild* child : all)
    EXPECT_EQ(child->Release(), 0) << child->GetName();
  EXPECT_EQ(children->GetCount(kKtD3DListResources), resources);
  EXPECT_EQ(children->GetCount(kKtD3DListViews), views);
}

TEST_F(D3DResourceTest, AViewKeepsItsTextureAndCountsFollowLife) {
  KtD3DDeviceChildServer* children = KtD3DDeviceChildServer::GetInstance();
  const int32_t resources = children->GetCount(kKtD3DListResources);
  const int32_t views = children->GetCount(kKtD3DListViews);
  auto* texture = KtD3DResourceTexture2D::Create("wr_kept", TextureDesc(platform::kGpuBindShaderResource), nullptr, 0);
  ASSERT_NE(texture, nullptr);
  auto* view = KtD3DResourceShaderResourceView::Create("wr_view", nullptr, texture);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(texture->GetRefCount(), 2);
  EXPECT_EQ(children->GetCount(kKtD3DListResources), resources + 1);
  EXPECT_EQ(children->GetCount(kKtD3DListViews), views + 1);

  // The owner's last reference goes; the view's keeps the texture.
  EXPECT_EQ(texture->Release(), 1);
  EXPECT_EQ(children->GetCount(kKtD3DListResources), resources + 1);
  EXPECT_EQ(view->GetView()->texture(), texture->GetTexture());
  EXPECT_EQ(view->Release(), 0);  // and takes it along
  EXPECT_EQ(children->GetCount(kKtD3DListResources), resources);
  EXPECT_EQ(children->GetCount(kKtD3DListViews), views);

  // Factories give null for what the device refuses, and register nothing.
  platform::GpuInitialData two[2] = {};
  EXPECT_EQ(KtD3DResourceTexture2D::Create("wr_short", TextureDesc(platform::kGpuBindShaderResource), two, 2),
            nullptr);
  EXPECT_EQ(KtD3DResourceTexture2D::Create("wr_empty", platform::GpuTextureDesc{}, nullptr, 0), nullptr);
  EXPECT_EQ(KtD3DResourcePixelShader::Create("wr_noc", nullptr, 0), nullptr);
  EXPECT_EQ(children->GetCount(kKtD3DListResources), resources);
  EXPECT_EQ(children->GetCount(kKtD3DListViews), views);
  // An initial-data entry without data makes (and remakes) the texture empty.
  const platform::GpuInitialData none{};
  auto* blank = KtD3DResourceTexture2D::Create("wr_blank", TextureDesc(platform::kGpuBindShaderResource), &none, 1);
  ASSERT_NE(blank, nullptr);
  ASSERT_TRUE(server_->RestoreD3DDevice(-1));
  ASSERT_NE(blank->GetTexture(), nullptr);
  EXPECT_EQ(ReadBack(blank->GetTexture()), std::vector<uint8_t>(16, 0));
  blank->Release();
}

TEST_F(D3DResourceTest, BuffersViewsQueriesAndComputeShadersAreMadeAgainAfterALoss) {
  KtD3DDeviceChildServer* children = KtD3DDeviceChildServer::GetInstance();
  const int32_t resources = children->GetCount(kKtD3DListResources);
  const int32_t views = children->GetCount(kKtD3DListViews);

  platform::GpuBufferDesc vertices;
  vertices.size = 64;
  vertices.bind = platform::kGpuBindVertexBuffer;
  const platform::GpuInitialData no_data{};  // initial data whose pointer is null
  auto* empty = KtD3DResourceBuffer::Create("wr_empty_vb", vertices, &no_data);
  ASSERT_NE(empty, nullptr);
  platform::GpuBufferDesc structured;
  structured.size = 64;
  structured.bind = platform::kGpuBindUnorderedAccess | platform::kGpuBindShaderResource;
  structured.misc = platform::kGpuMiscBufferStructured;
  structured.stride = 16;
  auto* buffer = KtD3DResourceBuffer::Create("wr_sb", structured, nullptr);
  ASSERT_NE(buffer, nullptr);
  auto* uav = KtD3DResourceUnorderedAccessView::Create("wr_uav", platform::GpuUnorderedAccessViewDesc{}, buffer);
  ASSERT_NE(uav, nullptr);
  auto* query = KtD3DResourceQuery::Create("wr_query", platform::GpuQueryType::kEvent);
  ASSERT_NE(query, nullptr);
  auto* linkage = new KtD3DResourceClassLinkage("wr_linkage");
  const uint8_t code[8] = {0x03, 0x02, 0x23, 0x07, 0, 0, 1, 0};
  auto* compute = KtD3DResourceComputeShader::Create("wr_cs", code, sizeof(code), linkage);
  ASSERT_NE(compute, nullptr);  // made as without a linkage: the layer has none
  EXPECT_EQ(linkage->GetRefCount(), 2);
  EXPECT_EQ(compute->GetClassLinkage(), linkage);
  // A shader-resource view of a buffer holds it, but the layer makes no such view.
  auto* buffer_view = new KtD3DResourceShaderResourceView("wr_bsrv", nullptr, buffer);
  EXPECT_EQ(buffer_view->GetView(), nullptr);
  EXPECT_EQ(buffer_view->GetBufferWrapper(), buffer);

  // Counts by list: buffers, query and linkage are resources; views and shaders the rest.
  EXPECT_EQ(children->GetCount(kKtD3DListResources), resources + 4);
  EXPECT_EQ(children->GetCount(kKtD3DListViews), views + 3);
  EXPECT_EQ(uav->GetView()->buffer(), buffer->GetBuffer());
  EXPECT_EQ(buffer->GetRefCount(), 3);

  children->ReleaseAll();
  for (const void* object : {static_cast<const void*>(empty->GetBuffer()), static_cast<const void*>(buffer->GetBuffer()),
                             static_cast<const void*>(uav->GetView()), static_cast<const void*>(query->GetQuery()),
                             static_cast<const void*>(compute->GetShader()), static_cast<const void*>(linkage->GetObject())})
    EXPECT_EQ(object, nullptr);
  children->RecreateAll();
  ASSERT_NE(buffer->GetBuffer(), nullptr);
  EXPECT_EQ(uav->GetView()->buffer(), buffer->GetBuffer());
  EXPECT_NE(query->GetQuery(), nullptr);
  EXPECT_NE(compute->GetShader(), nullptr);

  server_->GetDevice()->SimulateDeviceLost();
  ASSERT_TRUE(server_->RestoreD3DDevice(-1));
  std::vector<std::string> made;
  for (const std::string& line : server_->GetDevice()->GetCallRecord())
    for (const char* call : {"CreateBuffer wr_", "CreateUnorderedAccessView", "CreateQuery", "CreateComputeShader"})
      if (line.rfind(call, 0) == 0) made.push_back(line.substr(0, line.find(' ', std::strlen(call))));
  // Resources first; the empty buffer again without data.
  EXPECT_EQ(made, (std::vector<std::string>{"CreateBuffer wr_empty_vb", "CreateBuffer wr_sb", "CreateQuery",
                                            "CreateUnorderedAccessView", "CreateComputeShader"}));
  const auto record = server_->GetDevice()->GetCallRecord();
  EXPECT_NE(std::find(record.begin(), record.end(), "CreateBuffer wr_empty_vb 64 default vb"), record.end());
  EXPECT_EQ(uav->GetView()->buffer(), buffer->GetBuffer());

  // The owner's last reference goes; the views keep the buffer.
  EXPECT_EQ(buffer->Release(), 2);
  EXPECT_EQ(uav->Release(), 0);
  EXPECT_EQ(buffer->GetRefCount(), 1);
  EXPECT_EQ(buffer_view->Release(), 0);  // and takes it along
  EXPECT_EQ(compute->Release(), 0);
  EXPECT_EQ(linkage->GetRefCount(), 1);
  EXPECT_EQ(children->GetCount(kKtD3DListResources), resources + 3);
  EXPECT_EQ(children->GetCount(kKtD3DListViews), views);
  for (KtD3DDeviceChild* child : std::initializer_list<KtD3DDeviceChild*>{empty, query, linkage})
    EXPECT_EQ(child->Release(), 0) << child->GetName();
  EXPECT_EQ(children->GetCount(kKtD3DListResources), resources);

  // Factories give null for what the device refuses and without what they view.
  EXPECT_EQ(KtD3DResourceUnorderedAccessView::Create("wr_nouav", platform::GpuUnorderedAccessViewDesc{}, nullptr),
            nullptr);
  EXPECT_EQ(KtD3DResourceComputeShader::Create("wr_nocs", nullptr, 0), nullptr);
  EXPECT_EQ(children->GetCount(kKtD3DListResources), resources);
  EXPECT_EQ(children->GetCount(kKtD3DListViews), views);
}

TEST_F(D3DResourceTest, CountsFollowRegistrationPerList) {
  KtD3DDeviceChildServer* children = KtD3DDeviceChildServer::GetInstance();
  const int32_t resources = children->GetCount(kKtD3DListResources);
  const int32_t views = children->GetCount(kKtD3DListViews);
  auto* a = new KtD3DResourceClassLinkage("wr_a");
  auto* b = new KtD3DResourceQuery("wr_b", platform::GpuQueryType::kEvent);
  auto* c = new KtD3DResourceTexture2D("wr_c", TextureDesc(platform::kGpuBindShaderResource), nullptr, 0);
  auto* d = new KtD3DResourceShaderResourceView("wr_d", nullptr, c);
  const uint8_t code[4] = {0x03, 0x02, 0x23, 0x07};
  auto* e = new KtD3DResourcePixelShader("wr_e", code, sizeof(code), a);
  EXPECT_EQ(children->GetCount(kKtD3DListResources), resources + 3);
  EXPECT_EQ(children->GetCount(kKtD3DListViews), views + 2);
  EXPECT_EQ(b->Release(), 0);
  EXPECT_EQ(e->Release(), 0);
  EXPECT_EQ(children->GetCount(kKtD3DListResources), resources + 2);
  EXPECT_EQ(children->GetCount(kKtD3DListViews), views + 1);
  EXPECT_EQ(d->Release(), 0);
  EXPECT_EQ(c->Release(), 0);
  EXPECT_EQ(a->Release(), 0);
  EXPECT_EQ(children->GetCount(kKtD3DListResources), resources);
  EXPECT_EQ(children->GetCount(kKtD3DListViews), views);
}

// Wrappers outlive a graphic server: they sit without objects and are made
// again on the next server's device.
TEST_F(D3DResourceTest, WrappersOutliveTheServer) {
  auto* sampler = new KtD3DResourceSamplerState("wr_survivor", platform::GpuSamplerDesc{});
  ASSERT_NE(sampler->GetSampler(), nullptr);
  server_.reset();
  EXPECT_EQ(sampler->GetSampler(), nullptr);
  SetUp();
  EXPECT_NE(sampler->GetSampler(), nullptr);
  sampler->Release();
}

}  // namespace
