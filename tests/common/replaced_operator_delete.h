// The global operator delete of a program that replaces operator new with
// the C library's allocator: every form hands the block to free(). Included
// by exactly one source of each such program (replacement functions are
// defined once and never inline).
#pragma once

#include <cstdlib>
#include <new>

namespace lptest {
// Out of line: where GCC inlines a delete below into code that used the
// replaced operator new (GoogleTest's test factory, at -Os), it sees free()
// on memory from operator new and, not knowing both are replaced, reports a
// mismatch (-Wmismatched-new-delete).
[[gnu::noinline]] inline void release_replaced(void* p) noexcept { std::free(p); }
}  // namespace lptest

void operator delete(void* p) noexcept { lptest::release_replaced(p); }
void operator delete[](void* p) noexcept { lptest::release_replaced(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { lptest::release_replaced(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { lptest::release_replaced(p); }
void operator delete(void* p, std::size_t) noexcept { lptest::release_replaced(p); }
void operator delete[](void* p, std::size_t) noexcept { lptest::release_replaced(p); }
void operator delete(void* p, std::align_val_t) noexcept { lptest::release_replaced(p); }
void operator delete[](void* p, std::align_val_t) noexcept { lptest::release_replaced(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  lptest::release_replaced(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  lptest::release_replaced(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  lptest::release_replaced(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  lptest::release_replaced(p);
}
