#!/bin/bash
# The check that each source a build compiles in a batch compiles on its own,
# on a project of its own: one batch of six sources and a source compiled on
# its own. The batch's first source (whose include the others may lean on)
# passes unchecked: the build compiles it alone. A source that calls what only
# the first one's header declares, one that calls a name through a
# using-directive an earlier source declares, and one whose unused constant
# only the batch hid (clang's -Werror) each fail and are named, with the
# batch; so does a source that begins with the same header as two others
# (with clang the three then read one precompiled form of it, which leaves
# out the standard header one of them includes first, and which the run
# removes at its end) and leans on the batch after it. The sources that
# include what they use pass, the one compiled on its own is not looked at.
# Once mended, the check passes and names how many it checked; a second run
# compiles nothing again, and a changed header checks again the sources that
# include it. A batch that names a source the tree lacks, and a build without
# its commands, stop the check (exit 2).
#   test_alonecheck.sh ALONECHECK CXX
set -u
check=$1
cxx=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
fail() { echo "FAILED: $1"; fails=$((fails + 1)); }

root="$work/project"
build="$root/build"
mkdir -p "$root/src" "$build"
cat >"$root/src/Lean.h" <<'EOF'
#pragma once
inline int Lean() { return 1; }
EOF
cat >"$root/src/First.h" <<'EOF'
#pragma once
inline int First() { return 2; }
EOF
# The first source: what it includes, the sources after it see.
cat >"$root/src/a_first.cpp" <<'EOF'
#include "src/Lean.h"
namespace helpers { inline int Helper() { return 3; } }
using namespace helpers;
namespace a_first { int A() { return Lean() + Helper(); } }
EOF
cat >"$root/src/b_leans.cpp" <<'EOF'
namespace b_leans { int B() { return Lean(); } }
EOF
cat >"$root/src/c_using.cpp" <<'EOF'
namespace helpers { int Helper(); }
namespace c_using { int C() { return Helper(); } }
EOF
cat >"$root/src/d_unused.cpp" <<'EOF'
namespace d_unused { constexpr int kUnused = 4; }
EOF
cat >"$root/src/e_shared_first.cpp" <<'EOF'
// Shares its first header with f.
#include "src/First.h"
#include "src/Lean.h"
namespace e_shared_first { int E() { return First() + Lean(); } }
EOF
cat >"$root/src/f_shared_first.cpp" <<'EOF'
#include "src/First.h"
namespace f_shared_first { int F() { return First() + Lean(); } }
EOF
# Begins with a standard header, then the same one as e and f.
cat >"$root/src/h_std_first.cpp" <<'EOF'
#include <vector>
#include "src/First.h"
namespace h_std_first { int H() { return First() + int(std::vector<int>(2).size()); } }
EOF
cat >"$root/src/g_own.cpp" <<'EOF'
int G() { return Lean(); }
EOF
cat >"$build/batch_0.cpp" <<'EOF'
// A batch, as the build writes it.
#include "src/a_first.cpp"
#include "src/b_leans.cpp"
#include "src/c_using.cpp"
#include "src/d_unused.cpp"
#include "src/e_shared_first.cpp"
#include "src/f_shared_first.cpp"
#include "src/h_std_first.cpp"
EOF
printf 'CMAKE_HOME_DIRECTORY:INTERNAL=%s\n' "$root" >"$build/CMakeCache.txt"
flags="-std=c++20 -Wall -Wextra -Werror -I$root"
cat >"$build/compile_commands.json" <<EOF
[
{
  "directory": "$build",
  "command": "$cxx $flags -o batch_0.o -c $build/batch_0.cpp",
  "file": "$build/batch_0.cpp",
  "output": "batch_0.o"
},
{
  "directory": "$build",
  "command": "$cxx $flags -o g_own.o -c $root/src/g_own.cpp",
  "file": "$root/src/g_own.cpp",
  "output": "g_own.o"
}
]
EOF
# The batch itself compiles.
(cd "$build" && $cxx $flags -c batch_0.cpp -o batch_0.o) || fail "the batch does not compile"

out="$work/alone"
"$check" -j 2 "$out" "$build" >"$work/run1.txt" 2>&1
rc=$?
[ "$rc" -eq 1 ] || fail "a batch with sources that lean on it: exit $rc, not 1"
summary=$(sed -n '/do not compile on their own/,$p' "$work/run1.txt")
# clang warns of an unused constant only in the file it compiles, so only
# clang's batch hides it.
leaning=(b_leans c_using f_shared_first)
holding=(a_first e_shared_first h_std_first g_own)
if [[ "$(basename "$cxx")" == *clang* ]]; then leaning+=(d_unused); else holding+=(d_unused); fi
for leans in "${leaning[@]}"; do
  grep -q "src/$leans.cpp (in batch_0.cpp)" <<<"$summary" || fail "$leans.cpp is not named as leaning on its batch"
done
for holds in "${holding[@]}"; do
  grep -q "src/$holds.cpp" <<<"$summary" && fail "$holds.cpp is named, though it compiles alone"
done
grep -q "${#leaning[@]} of the 6 sources" <<<"$summary" || fail "the count of sources that fail is not ${#leaning[@]} of 6: $summary"
grep -q "Lean.* was not declared\|undeclared identifier 'Lean'" "$work/run1.txt" || fail "the compiler's error is not shown"
if [[ "$(basename "$cxx")" == *clang* ]]; then
  grep -q "kUnused" "$work/run1.txt" || fail "the unused constant's warning is not shown"
  # The three sources that begin with First.h (h after a standard header)
  # read one precompiled form of it, which the run removes at its end.
  for shared in e_shared_first f_shared_first h_std_first; do
    grep -A3 "^build ok/src/$shared.cpp.ok" "$out/build.ninja" | grep -q -- "-include-pch $out/pch/0.h.pch" ||
      fail "$shared.cpp does not read the shared precompiled form"
  done
  grep -q '#include "'"$root"'/src/First.h"' "$out/pch/0.h" || fail "the shared form does not hold First.h"
  grep -q 'vector' "$out/pch/0.h" && fail "the shared form holds a standard header"
  ls "$out/pch" | grep -q '\.pch$' && fail "the run left its precompiled forms behind"
fi

# Mended: each includes what it uses and keeps nothing unused.
sed -i '1i #include "src/Lean.h"' "$root/src/b_leans.cpp" "$root/src/f_shared_first.cpp"
sed -i 's/return Helper();/return helpers::Helper();/' "$root/src/c_using.cpp"
sed -i 's/constexpr int kUnused = 4;/int Used() { return 4; }/' "$root/src/d_unused.cpp"
"$check" -j 2 "$out" "$build" >"$work/run2.txt" 2>&1
rc=$?
[ "$rc" -eq 0 ] || { fail "the mended batch: exit $rc, not 0"; cat "$work/run2.txt"; }
grep -q "each of the 6 sources compiled in batches compiles on its own" "$work/run2.txt" ||
  fail "the passing run does not say what it checked: $(cat "$work/run2.txt")"

# A second run checks nothing again; a changed header, the sources that include it.
stamp_b=$(stat -c %.9Y "$out/ok/src/b_leans.cpp.ok" 2>/dev/null || echo none)
stamp_c=$(stat -c %.9Y "$out/ok/src/c_using.cpp.ok" 2>/dev/null || echo none)
sleep 1.1
"$check" -j 2 "$out" "$build" >/dev/null 2>&1 || fail "the unchanged run failed"
[ "$(stat -c %.9Y "$out/ok/src/b_leans.cpp.ok")" = "$stamp_b" ] || fail "an unchanged source was checked again"
echo '// changed' >>"$root/src/Lean.h"
"$check" -j 2 "$out" "$build" >/dev/null 2>&1 || fail "the run after a header's change failed"
[ "$(stat -c %.9Y "$out/ok/src/b_leans.cpp.ok")" != "$stamp_b" ] || fail "a source of the changed header was not checked again"
[ "$(stat -c %.9Y "$out/ok/src/c_using.cpp.ok")" = "$stamp_c" ] || fail "a source that does not include the changed header was checked again"

# A batch that names a source the tree lacks; a build without its commands.
echo '#include "src/gone.cpp"' >>"$build/batch_0.cpp"
"$check" -j 2 "$out" "$build" >"$work/run3.txt" 2>&1
rc=$?
[ "$rc" -eq 2 ] || fail "a batch naming a missing source: exit $rc, not 2"
grep -q "src/gone.cpp, which is not there" "$work/run3.txt" || fail "the missing source is not named: $(cat "$work/run3.txt")"
mkdir -p "$work/empty"
"$check" "$out" "$work/empty" >"$work/run4.txt" 2>&1
rc=$?
[ "$rc" -eq 2 ] || fail "a build without compile_commands.json: exit $rc, not 2"

if [ "$fails" -gt 0 ]; then
  echo "--- first run:"; cat "$work/run1.txt"
  exit 1
fi
echo "alonecheck: all cases hold"
