#pragma once

#include <cstddef>

// A block of bytes in pages of its own: on Linux an anonymous mapping, made
// and handed back to the system by the block itself, elsewhere a plain
// allocation. Large buffers of the LIS connections live in such blocks, so
// that they never pass through the heap allocator: glibc raises its own bound
// for mapped blocks to the largest one freed, after which blocks of that size
// stay in the heap's arenas when freed.
class PageBlock
{
public:
    PageBlock() = default;
    ~PageBlock() { release(); }
    PageBlock(PageBlock &&other) noexcept;
    PageBlock &operator=(PageBlock &&other) noexcept;
    PageBlock(const PageBlock &) = delete;
    PageBlock &operator=(const PageBlock &) = delete;

    // The room bytes take: whole pages.
    static size_t roomFor(size_t bytes);

    char *data() const { return m_data; }
    size_t capacity() const { return m_capacity; }

    // Gives the block room for at least bytes, keeping the bytes it holds up
    // to the smaller of both sizes; false, and the block as it was, when the
    // system has no room for it.
    bool resize(size_t bytes);
    // Hands the pages back; the block is empty.
    void release();

private:
    char *m_data = nullptr;
    size_t m_capacity = 0;
};
