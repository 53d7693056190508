#!/usr/bin/env bash
# Sets up the machine, builds tillora and runs the whole test suite in the
# plain, ASan+UBSan and TSan builds, then every fuzz target for a short
# while from its seed corpus. Fails when any test or fuzz target fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"

jobs="$(nproc)"
# The suppressions cover the internals of uninstrumented system libraries
# only (JavaScriptCore, GLib, fontconfig, the toolkit's lifetime
# allocations); see the files. WebKit's own processes run with the
# sanitizer's runtime too when they load our module.
suppressions="$root/tests/sanitizers"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$suppressions/ubsan.supp"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$suppressions/tsan.supp"

for flavour in plain asan tsan; do
  echo "== $flavour build"
  "$root/scripts/build.sh" "$flavour"
  dir="$root/build"
  [ "$flavour" = plain ] || dir="$root/build-$flavour"
  echo "== $flavour tests"
  if [ "$flavour" = tsan ]; then
    # JavaScriptCore's concurrent collector stops the page's thread with a
    # signal and waits for it; ThreadSanitizer holds signals back until the
    # thread next enters instrumented code, which can leave both waiting.
    # The desktop input method's composition into a windowless page goes
    # through GTK's input method, WebKit's and Mesa's threads, none of them
    # instrumented; under the sanitizer's slowness its keys come apart now
    # and then, so that one test runs in the other builds only.
    JSC_useConcurrentGC=false ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300 \
      -E 'TheDesktopsInputMethodComposesIntoTheFocusedField'
  else
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
  fi
done

echo "== fuzz targets"
"$root/scripts/fuzz.sh" 20
