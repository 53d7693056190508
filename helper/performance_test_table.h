// The performance tests: each times a number of iterations of one script
// value operation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace client {
namespace performance_test {

constexpr uint32_t kDefaultIterations = 10000;

struct PerfTestEntry {
  const char* name;
  // Runs the test's setup and then `iterations` iterations; returns the
  // milliseconds the iterations took. Needs a current script context.
  long long (*run)(uint32_t iterations);
  uint32_t iterations;
};

extern const PerfTestEntry kPerfTests[];
extern const size_t kPerfTestsCount;

}  // namespace performance_test
}  // namespace client
