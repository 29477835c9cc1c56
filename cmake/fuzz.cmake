# TESSAREL_FUZZ: the libFuzzer targets in fuzz/. They need clang, and build
# with the sanitizers of TESSAREL_SANITIZE (see sanitize.cmake), since a fuzz
# target is only as good as the errors it notices. Every library is compiled
# with the fuzzer's coverage; only the targets in fuzz/ link libFuzzer's main.
# scripts/fuzz.sh builds and runs them.
option(TESSAREL_FUZZ "Build the libFuzzer targets in fuzz/ (clang only)" OFF)

if(TESSAREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TESSAREL_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ "
                        "(found ${CMAKE_CXX_COMPILER_ID})")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
