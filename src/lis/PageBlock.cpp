/*
 * Keeps one block of bytes in whole pages: resize() makes, grows, shrinks or frees it, and a move
 * empties the source, so that one object at a time owns the pages.
 */
#include "lis/PageBlock.h"

#include <cstdlib>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

size_t pageBytes()
{
#ifdef __linux__
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    return page;
#else
    return 4096;
#endif
}

} // namespace

PageBlock::PageBlock(PageBlock &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_capacity(std::exchange(other.m_capacity, 0))
{ }

PageBlock &PageBlock::operator=(PageBlock &&other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

size_t PageBlock::roomFor(size_t bytes)
{
    const size_t page = pageBytes();
    // Rounds up to whole pages: with pages of 4096 bytes, 1 gives 4096, 4096 stays 4096 and 4097
    // gives 8192; 0 gives 0.
    return (bytes + page - 1) / page * page;
}

bool PageBlock::resize(size_t bytes)
{
    const size_t room = roomFor(bytes);
    if (room == m_capacity)
        return true;
    // mmap refuses a length of zero, so a size of 0 frees the block instead.
    if (room == 0) {
        release();
        return true;
    }
#ifdef __linux__
    // The system moves the pages rather than their bytes.
    void *moved = m_data ? ::mremap(m_data, m_capacity, room, MREMAP_MAYMOVE)
                         : ::mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // m_data and m_capacity are still unchanged here, so after a failure the old block stays
    // usable.
    if (moved == MAP_FAILED)
        return false;
#else
    void *moved = std::realloc(m_data, room);
    if (!moved)
        return false;
#endif
    m_data = static_cast<char *>(moved);
    m_capacity = room;
    return true;
}

void PageBlock::release()
{
    if (!m_data)
        return;
#ifdef __linux__
    ::munmap(m_data, m_capacity);
#else
    std::free(m_data);
#endif
    m_data = nullptr;
    m_capacity = 0;
}
