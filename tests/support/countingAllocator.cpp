// Kept apart from the tests so the compiler does not inline these into them
// and then mistake the pairing of new with free for a mismatch.
#include "support/countingAllocator.h"

#include <cstdlib>
#include <new>

int allocationCount = 0;

void* operator new(std::size_t size) {
  ++allocationCount;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
