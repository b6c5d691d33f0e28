// Makes a thrown std::logic_error (a table index out of bounds, a malformed
// template) a finding of the fuzz targets. The command loop catches such an
// error, shows an internal-error message and goes on; the output cannot tell
// it apart from an input line that holds the same text, so the throw itself
// is caught here, with the stack of the faulty access still in place.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <typeinfo>

namespace {

using CxaThrow = void (*)(void*, std::type_info*, void (*)(void*));

// The thrown object as a std::logic_error, or nullptr when its type is not
// one. The match is the one a catch clause makes (libstdc++'s __do_catch).
const std::logic_error* AsLogicError(void* object, const std::type_info* type) {
  void* adjusted = object;
  if (type == nullptr || !typeid(std::logic_error).__do_catch(type, &adjusted, 1)) return nullptr;
  return static_cast<const std::logic_error*>(adjusted);
}

}  // namespace

extern "C" [[noreturn]] void __cxa_throw(void* object, std::type_info* type,
                                          void (*destructor)(void*)) {
  static CxaThrow real = reinterpret_cast<CxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
  if (const std::logic_error* e = AsLogicError(object, type)) {
    std::fprintf(stderr, "FINDING: std::logic_error thrown: %s\n", e->what());
    std::abort();
  }
  real(object, type, destructor);
  std::abort();
}
