// Large blocks (codec contexts, LibRaw's 750 KB object, libjxl's quantisation
// tables) kept for the next execution instead of going back to AddressSanitizer.
//
// AddressSanitizer maps every block above 128 KiB on its own and unmaps it when it
// leaves the quarantine, so a decoder that allocates a few megabytes of context
// pays for fresh pages, their shadow and a TLB flush on every input: in a virtual
// machine that was most of the readers' time. Here a freed large block is cleared
// of pointers (so LeakSanitizer finds no stale ones in it), poisoned (so a use after free
// is still reported, as a use after poison) and handed out again to the next
// request of exactly its size. Everything else goes to AddressSanitizer as before.
//
// malloc and its kin, and operator new and delete, are weak in the sanitizer's
// runtime, so these definitions take their place for the whole process, shared
// libraries included. Only the fuzz targets link this file; they give up the
// sanitizer's check that new pairs with delete and malloc with free. The file is
// built without instrumentation, so it calls the poisoning functions itself (the
// header's macros are empty there).
#include <sanitizer/allocator_interface.h>
#include <sanitizer/asan_interface.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include <pthread.h>

extern "C" {
void* __interceptor_malloc(size_t size);
void __interceptor_free(void* pointer);
void* __interceptor_calloc(size_t count, size_t size);
void* __interceptor_realloc(void* pointer, size_t size);
int __interceptor_posix_memalign(void** result, size_t alignment, size_t size);
}

namespace {

// AddressSanitizer's size classes end at 128 KiB; above, every block is mapped.
const size_t kLargeBlock = 128 << 10;
const size_t kCachedBlocks = 48;
const size_t kCachedBytesLimit = 256u << 20;
// Large blocks are allocated with this alignment, so any of them serves a request
// up to it.
const size_t kBlockAlignment = 4096;

struct CachedBlock {
    void* pointer;
    size_t size;
};

pthread_mutex_t gLock = PTHREAD_MUTEX_INITIALIZER;
CachedBlock gBlocks[kCachedBlocks];
size_t gCount = 0;
size_t gCachedBytes = 0;

class Locked {
public:
    Locked() { pthread_mutex_lock(&gLock); }
    ~Locked() { pthread_mutex_unlock(&gLock); }
};

void* TakeCached(size_t size, size_t alignment)
{
    Locked locked;
    for (size_t i = 0; i < gCount; i++) {
        CachedBlock block = gBlocks[i];
        if (block.size != size || (uintptr_t)block.pointer % alignment != 0)
            continue;
        gBlocks[i] = gBlocks[--gCount];
        gCachedBytes -= size;
        __asan_unpoison_memory_region(block.pointer, size);
        return block.pointer;
    }
    return nullptr;
}

bool IsCached(void* pointer)
{
    Locked locked;
    for (size_t i = 0; i < gCount; i++) {
        if (gBlocks[i].pointer == pointer) {
            gCachedBytes -= gBlocks[i].size;
            gBlocks[i] = gBlocks[--gCount];
            return true;
        }
    }
    return false;
}

// Every word that could point into the heap is cleared, so that LeakSanitizer finds
// no stale pointer in a kept block; most words of a codec's tables and planes are
// not, and reading them costs far less than writing the whole block.
void ClearPointers(void* pointer, size_t size)
{
    const uint64_t kUserSpaceEnd = uint64_t(1) << 47;
    uint64_t* words = (uint64_t*)pointer;
    for (size_t i = 0, count = size / sizeof(uint64_t); i < count; i++) {
        if (words[i] - 1 < kUserSpaceEnd - 1)
            words[i] = 0;
    }
}

// The oldest block makes room when the cache is full.
void Cache(void* pointer, size_t size)
{
    if (IsCached(pointer)) {
        // Freed twice: the sanitizer reports it when it gets the block twice.
        __asan_unpoison_memory_region(pointer, size);
        __interceptor_free(pointer);
        __interceptor_free(pointer);
        return;
    }
    ClearPointers(pointer, size);
    __asan_poison_memory_region(pointer, size);
    void* evicted = nullptr;
    size_t evictedSize = 0;
    {
        Locked locked;
        if (gCount == kCachedBlocks || gCachedBytes + size > kCachedBytesLimit) {
            evicted = gBlocks[0].pointer;
            evictedSize = gBlocks[0].size;
            memmove(&gBlocks[0], &gBlocks[1], (gCount - 1) * sizeof(CachedBlock));
            gCount--;
            gCachedBytes -= evictedSize;
        }
        gBlocks[gCount++] = {pointer, size};
        gCachedBytes += size;
    }
    if (evicted != nullptr) {
        __asan_unpoison_memory_region(evicted, evictedSize);
        __interceptor_free(evicted);
    }
}

void* Allocate(size_t size, size_t alignment)
{
    if (size < kLargeBlock) {
        if (alignment <= alignof(std::max_align_t))
            return __interceptor_malloc(size);
        void* result = nullptr;
        return __interceptor_posix_memalign(&result, alignment, size) == 0 ? result : nullptr;
    }
    if (alignment <= kBlockAlignment) {
        if (void* cached = TakeCached(size, alignment))
            return cached;
        alignment = kBlockAlignment;
    }
    void* result = nullptr;
    return __interceptor_posix_memalign(&result, alignment, size) == 0 ? result : nullptr;
}

// The size the block was asked for, or 0 for a pointer the sanitizer did not hand
// out (it reports that itself when it gets it back).
size_t BlockSize(const void* pointer)
{
    return __sanitizer_get_ownership(pointer) ? __sanitizer_get_allocated_size(pointer) : 0;
}

void Release(void* pointer)
{
    if (pointer == nullptr)
        return;
    size_t size = BlockSize(pointer);
    if (size >= kLargeBlock && size <= kCachedBytesLimit / 4)
        Cache(pointer, size);
    else
        __interceptor_free(pointer);
}

void* AllocateOrThrow(size_t size, size_t alignment)
{
    void* pointer = Allocate(size, alignment);
    if (pointer == nullptr)
        throw std::bad_alloc();
    return pointer;
}

}  // namespace

extern "C" {

void* malloc(size_t size)
{
    return Allocate(size, 1);
}

void free(void* pointer)
{
    Release(pointer);
}

void* calloc(size_t count, size_t size)
{
    size_t bytes;
    if (__builtin_mul_overflow(count, size, &bytes) || bytes < kLargeBlock)
        return __interceptor_calloc(count, size);
    void* pointer = Allocate(bytes, 1);
    if (pointer != nullptr)
        memset(pointer, 0, bytes);
    return pointer;
}

void* realloc(void* pointer, size_t size)
{
    if (pointer == nullptr)
        return malloc(size);
    size_t old = BlockSize(pointer);
    if (old < kLargeBlock && size < kLargeBlock)
        return __interceptor_realloc(pointer, size);
    if (size == 0) {
        Release(pointer);
        return nullptr;
    }
    void* moved = Allocate(size, 1);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, pointer, old < size ? old : size);
    Release(pointer);
    return moved;
}

int posix_memalign(void** result, size_t alignment, size_t size)
{
    if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment % sizeof(void*) != 0)
        return EINVAL;
    void* pointer = Allocate(size, alignment);
    if (pointer == nullptr)
        return ENOMEM;
    *result = pointer;
    return 0;
}

void* memalign(size_t alignment, size_t size)
{
    return Allocate(size, alignment);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    return Allocate(size, alignment);
}

}  // extern "C"

void* operator new(size_t size)
{
    return AllocateOrThrow(size, 1);
}

void* operator new[](size_t size)
{
    return AllocateOrThrow(size, 1);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, 1);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, 1);
}

void* operator new(size_t size, std::align_val_t alignment)
{
    return AllocateOrThrow(size, size_t(alignment));
}

void* operator new[](size_t size, std::align_val_t alignment)
{
    return AllocateOrThrow(size, size_t(alignment));
}

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return Allocate(size, size_t(alignment));
}

void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return Allocate(size, size_t(alignment));
}

void operator delete(void* pointer) noexcept
{
    Release(pointer);
}

void operator delete[](void* pointer) noexcept
{
    Release(pointer);
}

void operator delete(void* pointer, const std::nothrow_t&) noexcept
{
    Release(pointer);
}

void operator delete[](void* pointer, const std::nothrow_t&) noexcept
{
    Release(pointer);
}

void operator delete(void* pointer, size_t) noexcept
{
    Release(pointer);
}

void operator delete[](void* pointer, size_t) noexcept
{
    Release(pointer);
}

void operator delete(void* pointer, std::align_val_t) noexcept
{
    Release(pointer);
}

void operator delete[](void* pointer, std::align_val_t) noexcept
{
    Release(pointer);
}

void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    Release(pointer);
}

void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    Release(pointer);
}

void operator delete(void* pointer, size_t, std::align_val_t) noexcept
{
    Release(pointer);
}

void operator delete[](void* pointer, size_t, std::align_val_t) noexcept
{
    Release(pointer);
}
