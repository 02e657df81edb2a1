// Replaces the global operator new and delete (all their plain and nothrow
// forms) of the program that includes this header, in one source file, with
// malloc and free, and calls after_new(p, size) on every new memory and
// before_delete(p) on every memory before it goes: the program defines both,
// to fill or count what its code obtains.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

void after_new(void* p, std::size_t size);
void before_delete(void* p);

void* operator new(std::size_t size) {
    void* const p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    after_new(p, size);
    return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }

void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    before_delete(p);
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }
