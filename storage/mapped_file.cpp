// SPDX-License-Identifier: MIT
#include "storage/mapped_file.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <mutex>

namespace storage {
namespace {

// The mappings in use, for the bus error handler: a page of a file mapping that lies beyond the
// file's end (the file was cut after it was mapped) raises SIGBUS when it is read. Each slot
// holds one mapping's first and end address; a free slot holds zeros.
struct Slot {
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> cut{false};
};
constexpr std::size_t kSlots = 4;
std::array<Slot, kSlots> slots;
struct sigaction previous_action {};
std::uintptr_t page_size = 0;
std::once_flag handler_installed;
bool handler_ready = false;

// The slot of the mapping that begins at `data`.
Slot* SlotOf(const void* data) {
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  for (Slot& slot : slots) {
    if (slot.begin.load() == begin) return &slot;
  }
  return nullptr;
}

// A free slot, taken: its begin is 1 until the mapping is there (no address lies within
// [1, 0)), so another thread cannot take it meanwhile.
Slot* TakeSlot() {
  for (Slot& slot : slots) {
    std::uintptr_t free = 0;
    if (slot.begin.compare_exchange_strong(free, 1)) return &slot;
  }
  return nullptr;
}

// A bus error in a mapping of ours: a page of zeros takes the place of the page beyond the
// file's end, the slot is marked cut, and the read that faulted is made again and reads zeros.
// Any other bus error goes to the handler that was there before (by default the end of the
// process), as the faulting instruction runs again.
void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Slot& slot : slots) {
    if (address < slot.begin.load() || address >= slot.end.load()) continue;
    // POSIX does not list mmap as safe in a handler; on Linux it is a bare system call.
    void* const page = reinterpret_cast<void*>(address & ~(page_size - 1));
    if (::mmap(page, page_size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
        MAP_FAILED) {
      slot.cut.store(true);
      return;
    }
    break;
  }
  if ((previous_action.sa_flags & SA_SIGINFO) != 0 && previous_action.sa_sigaction != nullptr) {
    previous_action.sa_sigaction(signal, info, context);
    return;
  }
  ::sigaction(SIGBUS, &previous_action, nullptr);
}

void InstallHandler() {
  page_size = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO;
  ::sigemptyset(&action.sa_mask);
  handler_ready = ::sigaction(SIGBUS, &action, &previous_action) == 0;
}

}  // namespace

bool MappedFile::Map(int fd, std::size_t size) {
  Unmap();
  if (size == 0) return false;
  std::call_once(handler_installed, InstallHandler);
  // Without the handler a cut file would end the process: the caller reads it instead.
  if (!handler_ready) return false;
  Slot* const slot = TakeSlot();
  if (slot == nullptr) return false;
  void* const data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (data == MAP_FAILED) {
    slot->begin.store(0);
    return false;
  }
  slot->cut.store(false);
  slot->end.store(reinterpret_cast<std::uintptr_t>(data) + size);
  slot->begin.store(reinterpret_cast<std::uintptr_t>(data));
  data_ = static_cast<const std::uint8_t*>(data);
  size_ = size;
  return true;
}

bool MappedFile::Cut() const {
  const Slot* const slot = data_ == nullptr ? nullptr : SlotOf(data_);
  return slot != nullptr && slot->cut.load();
}

void MappedFile::Unmap() {
  if (data_ == nullptr) return;
  if (Slot* const slot = SlotOf(data_)) {
    slot->end.store(0);
    slot->cut.store(false);
    slot->begin.store(0);
  }
  ::munmap(const_cast<std::uint8_t*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace storage
