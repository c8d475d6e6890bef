#!/usr/bin/env bash
# Compiles and runs the offline check of the engine's math routines against
# MPFR (tools/crmath/check_mpfr.cpp; needs Debian's libmpfr-dev). Arguments
# go to it: a function's name for that one alone, --count=N arguments each
# (a million by default), --threads=N, or "floats" for every float in
# [-2^20, 2^20] of the float forms of sine and cosine, and as either argument
# of atan2f beside a float drawn for it, and every float of exp's (with a
# name, of that one alone).
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ ! -e /usr/include/mpfr.h ]; then
  echo "the check needs MPFR's header, which scripts/install-deps.sh installs (libmpfr-dev)" >&2
  exit 1
fi
mkdir -p build/crmath-check
g++ -std=c++20 -O2 -ffp-contract=off -I. -o build/crmath-check/check_mpfr tools/crmath/check_mpfr.cpp engine/code/CrMath.cpp \
  engine/code/CrMathHypot.cpp engine/code/CrMathWide.cpp -lmpfr -lgmp -pthread
exec build/crmath-check/check_mpfr "$@"
