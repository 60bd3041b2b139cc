// Every byte of a write to a descriptor.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <string_view>

namespace platform {

// What stands in for write(2): a test hands in one of its own (a short write).
using WriteCall = ssize_t (*)(int fd, const void* bytes, std::size_t size);

// Writes every byte to fd, going on after a short or an interrupted write.
// Returns 0, or the error number of the write that failed; a write that takes
// nothing is a full disk (ENOSPC) and is not tried again. written, when given,
// is how many bytes went, all of them or those before the failure. Safe in a
// signal handler.
int write_all(int fd, std::string_view bytes, WriteCall write_call = ::write,
              std::size_t* written = nullptr);

}  // namespace platform
