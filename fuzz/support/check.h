// The one way a fuzz target reports a broken promise: the input is kept by
// the fuzzer as a crash, with the reason on standard error.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, what)                                                        \
  do {                                                                                     \
    if (!(condition)) {                                                                    \
      std::fprintf(stderr, "%s:%d: broken: %s (%s)\n", __FILE__, __LINE__, what, #condition); \
      std::abort();                                                                        \
    }                                                                                      \
  } while (0)
