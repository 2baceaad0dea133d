#include "resource/vertex_buffer.h"

#include <memory>
#include <new>

#include "graphics/vertex_declaration.h"
#include "graphics/vertex_format.h"
#include "kernel/log.h"

Kt2VertexBuffer::~Kt2VertexBuffer() = default;

bool Kt2VertexBuffer::ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) {
  using Block = Kt2ResourceBlock;
  if (!Block::IsValid(block, end)) return false;
  if (!Kt2ResourceItem::ReadBlock(Block::GetFirstChild(block), Block::GetChildEnd(block), bases)) return false;
  block_data_ = Block::GetData(block);
  block_data_size_ = Block::GetDataSize(block);
  return true;
}

Kt2VertexDeclaration* Kt2VertexBuffer::CreateVertexDeclaration(const uint8_t* descriptor, uint32_t size) {
  using Block = Kt2ResourceBlock;
  if (descriptor == nullptr || size < 26) {
    KtLog(KtLogLevel::kWarning, "vertex buffer layout: descriptor of %u bytes is too short; refused", size);
    return nullptr;
  }
  const uint32_t element_table = Block::ReadU16(descriptor + 4);
  const uint32_t element_count = descriptor[6];
  const uint32_t stream_count = descriptor[15];
  const uint32_t stream_table = Block::ReadU16(descriptor + 18);
  const auto refuse = [](const char* what, uint32_t a, uint32_t b) {
    KtLog(KtLogLevel::kWarning, "vertex buffer layout: %s (%u, %u); refused", what, a, b);
    return nullptr;
  };
  if (element_count == 0 || element_table == 0 || element_table + 8 * element_count > size)
    return refuse("element table does not fit the descriptor", element_table, element_count);
  if (stream_count == 0 || stream_count > 8 || stream_table == 0 || stream_table + 8 * stream_count > size)
    return refuse("stream table does not fit the descriptor", stream_table, stream_count);
  std::unique_ptr<Kt2VertexDeclaration> declaration(
      new (std::nothrow) Kt2VertexDeclaration(int32_t(element_count), int32_t(stream_count)));
  if (declaration == nullptr || !declaration->IsUsable()) return nullptr;
  for (uint32_t i = 0; i < stream_count; ++i)
    declaration->SetStream(int32_t(i), nullptr, descriptor[stream_table + 8 * i + 4], 0);
  for (uint32_t i = 0; i < element_count; ++i) {
    const uint8_t* e = descriptor + element_table + 8 * i;
    const uint32_t usage = e[4];
    if (usage > 9) return refuse("element usage out of range", i, usage);
    const int32_t format = KtVertexFileFormatToEngine(e[6]);
    if (format == 0) return refuse("element format code has no vertex format", i, e[6]);
    // Stream index and offset are checked by the declaration itself.
    if (declaration->AddElement(e[3], Kt2VertexDeclaration::ModelUsageToDeclarationUsage(int32_t(usage)), e[5], e[2],
                                format) != 0) {
      return nullptr;
    }
  }
  if (declaration->Finish() == 0) return nullptr;
  return declaration.release();
}
