/*
 * Allocates the buffer's zeroed block at construction; size 0 allocates nothing.
 */
#include "VxnDirect3DXBuffer.h"

namespace Vexilon {

VxnDirect3DXBuffer::VxnDirect3DXBuffer(unsigned long size) {
  if (size > 0) mMemory.SetBufferSize(size, true);
}

}  // namespace Vexilon
