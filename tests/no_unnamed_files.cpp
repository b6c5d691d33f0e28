// Preloaded into the program by tests/process_tests.sh (LD_PRELOAD): an open
// of an unnamed file (O_TMPFILE) fails as on a file system that has none, so
// the program makes the new files of the files it writes whole under hidden
// names. Every other open passes through.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>

namespace {

using OpenAt = int (*)(int, const char*, int, ...);

bool Unnamed(int flags) { return (flags & O_TMPFILE) == O_TMPFILE; }

int Forward(const char* symbol, int dirfd, const char* path, int flags, mode_t mode) {
  static OpenAt next = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, symbol));
  if (next == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return next(dirfd, path, flags, mode);
}

mode_t ModeOf(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 || Unnamed(flags) ? va_arg(arguments, mode_t) : 0;
}

}  // namespace

extern "C" int openat(int dirfd, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  if (Unnamed(flags)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return Forward("openat", dirfd, path, flags, mode);
}

extern "C" int openat64(int dirfd, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  if (Unnamed(flags)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return Forward("openat64", dirfd, path, flags, mode);
}
