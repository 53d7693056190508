/*
 * Replaces the global operator new and delete so that, on a thread that is guarding, a block ends
 * against an inaccessible page. Allocate chooses by the thread's own flag, and GuardedNew records
 * its mapping in a table that all threads share. Release asks that table, not the flag, so a block
 * may be freed after guarding has ended or on another thread.
 */
#include "tests/services/hotupdate/guarded_allocations.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <new>

namespace {

thread_local bool t_guarding = false;

struct Mapping {
  void* block;
  void* start;
  size_t length;
};

// The blocks handed out while guarding, in a table that allocates nothing
// itself; a full table leaves further allocations unguarded.
constexpr size_t kSlots = 4096;
Mapping g_mappings[kSlots];
std::mutex g_mutex;

bool Remember(const Mapping& mapping) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (Mapping& slot : g_mappings) {
    if (!slot.block) {
      slot = mapping;
      return true;
    }
  }
  return false;
}

Mapping Forget(void* block) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (Mapping& slot : g_mappings) {
    // A null block would match an empty slot here, so Release turns null away first.
    if (slot.block == block) {
      const Mapping mapping = slot;
      slot = Mapping{nullptr, nullptr, 0};
      return mapping;
    }
  }
  return Mapping{nullptr, nullptr, 0};
}

constexpr size_t kAlignment = 8;

void* GuardedNew(size_t size) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Rounding keeps the start of the block a multiple of 8, at the price of up to 7 readable bytes
  // behind it. With 4096-byte pages, 13 bytes become 16, the length is 8192 and the block starts
  // at offset 4080.
  const size_t rounded = (size + kAlignment - 1) / kAlignment * kAlignment;
  const size_t length = (rounded + page - 1) / page * page + page;
  void* start = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED)
    throw std::bad_alloc();
  char* guard = static_cast<char*>(start) + length - page;
  mprotect(guard, page, PROT_NONE);
  void* block = guard - rounded;
  if (Remember({block, start, length}))
    return block;
  munmap(start, length);
  return std::malloc(size ? size : 1);
}

void* Allocate(size_t size) {
  if (t_guarding)
    return GuardedNew(size);
  // malloc(0) may return null, which would look like a failure, so one byte is asked for.
  if (void* block = std::malloc(size ? size : 1))
    return block;
  throw std::bad_alloc();
}

void Release(void* block) {
  if (!block)
    return;
  const Mapping mapping = Forget(block);
  if (mapping.start)
    munmap(mapping.start, mapping.length);
  else
    std::free(block);
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, size_t) noexcept { Release(block); }
void operator delete[](void* block, size_t) noexcept { Release(block); }

namespace hotupdate_test {

GuardedAllocations::GuardedAllocations() { t_guarding = true; }
GuardedAllocations::~GuardedAllocations() { t_guarding = false; }

}  // namespace hotupdate_test
