#!/usr/bin/env bash
# Configures and builds one flavour of tillora.
#   scripts/build.sh [plain|asan|tsan]   (default: plain)
# The build goes to build/ (plain), build-asan/ or build-tsan/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
flavour="${1:-plain}"
case "$flavour" in
  plain) dir="$root/build"; flags=() ;;
  asan) dir="$root/build-asan"; flags=(-DTILLORA_ASAN=ON) ;;
  tsan) dir="$root/build-tsan"; flags=(-DTILLORA_TSAN=ON) ;;
  *) echo "unknown build flavour: $flavour" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir"
