# The floating-point options of every target: each operation rounds once,
# to its type, on every processor and from either compiler, so the game is
# the same everywhere. Apart from the other options, so that a test can
# build a sample with these alone (tests/scripts/test_floating_point.sh).
# No a*b+c fused into one rounding, for every target of every folder (the
# test programs, tools and benchmarks too): where the target has FMA, gcc
# would fuse across statements and clang within an expression, so builds for
# another processor, or from the other compiler, would play another game.
add_compile_options(-ffp-contract=off)
# gcc fuses all the same: its vectorizer turns a multiply feeding alternate
# adds and subtracts into one vfmaddsub, whatever -ffp-contract says (gcc 12
# at -O3 -march=native). Without the instruction sets that have a fused
# multiply-add (FMA, AMD's FMA4, and AVX-512, which carries its own) no
# compiler can emit one, and the vectorizer still works everywhere: a
# processor's other vector sets stay in use, and -ffp-contract=off leaves
# these sets nothing to do. scripts/check-fused.sh checks the machine code.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$")
  add_compile_options(-mno-fma -mno-fma4 -mno-avx512f)
  # A 32-bit build would take its floating point to the x87, whose registers
  # keep 64-bit mantissas and round again only when a value is stored, so a
  # result would hang on where the compiler spills. SSE2 rounds every
  # operation to its type, as a 64-bit build does.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    add_compile_options(-msse2 -mfpmath=sse)
  endif()
endif()
