# Every library of the tree is compiled with the fuzzer's coverage hooks and
# with ASan and UBSan, so a target finds faults in the real code it drives;
# only the targets link the fuzzer's own main.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TILLORA_FUZZ needs clang; scripts/fuzz.sh configures clang-16")
endif()
if(TILLORA_ASAN OR TILLORA_TSAN)
  message(FATAL_ERROR "TILLORA_FUZZ brings its own sanitizers; leave TILLORA_ASAN and TILLORA_TSAN off")
endif()
set(TILLORA_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined)
add_compile_options(-fsanitize=fuzzer-no-link ${TILLORA_FUZZ_SANITIZERS} -fno-omit-frame-pointer)
add_link_options(${TILLORA_FUZZ_SANITIZERS})
