// While a GuardedAllocations lives, every allocation its thread makes with
// operator new ends right before a page that cannot be read, so a library
// that reads past the end of a buffer faults there at once, even where it
// is not instrumented. Linked into one test binary only: it replaces the
// global operator new of the binary it is linked into.
#pragma once

namespace hotupdate_test {

class GuardedAllocations {
 public:
  GuardedAllocations();
  ~GuardedAllocations();
  GuardedAllocations(const GuardedAllocations&) = delete;
  GuardedAllocations& operator=(const GuardedAllocations&) = delete;
};

}  // namespace hotupdate_test
