#!/bin/bash
# The layering check on a project of its own: two modules, low and high (high
# stands on low), a host layer, back, whose one engine interface is low, and a
# game. An include of high's header from low breaks the stack in either include
# form, and names the file, the line and the header; high's include of low's
# header holds. The host is one floor: an engine include of a host header, an
# engine link of a host layer, and a host layer's include or link of an engine
# module that is not among the host's interfaces break it; back's include of
# low's header holds. A game folder's include of an engine header breaks the
# game's rule; game/common's holds. A game folder includes of the game its own
# folder, game/common and the generated tables; another folder's header, or a
# game header of the sources beside the folders, breaks the rule, as does
# game/common's include of a game folder. An engine or game file's call of a
# C library math routine that is not correctly rounded (std::pow, a bare
# sinf, std::hypot, the matrices' double sine of a float angle) breaks the
# math rule and names the engine's stand-in; the engine's routines, the exact
# ones (sqrt, fmod), a member or another namespace's of the same name, the
# names in a comment, a block comment or a text, and the files that only draw
# or make sound hold; so does a declaration of such a name. The spellings that
# hide a call from a reader of names break the rule too (the global
# namespace's, an alias of std, a pointer, a macro, the compiler's builtin, a
# "(" on the next line, a character literal or an escaped backslash before
# it), and with --objects so does each engine object's undefined symbol of
# such a routine, in any spelling: a call in a system header's inline
# function, or a bare name's pointer, as well; a routine an engine object
# defines holds for the modules standing on its own. Every source names what it includes
# from the project root: a path with a ".." part, or a quoted header found
# beside the including file by its bare name, breaks the rule; a quoted path
# from the root, and a bare name that is no file beside it, hold. A comment
# that points at the design documents' sections or their name breaks the
# house's words, in a C++ source and a script alike; the same words in a
# string or in code, and "part" as an ordinary word, hold.
#   test_layercheck_includes.sh LAYERCHECK CXX NM
set -u
check=$1
cxx=${2:-}
nm=${3:-nm}
dir=$(mktemp -d) || { echo "FAILED: no scratch folder"; exit 1; }
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/engine/low" "$dir/engine/high" "$dir/host/back"
printf '#pragma once\n' >"$dir/engine/low/Low.h"
printf '#pragma once\n' >"$dir/engine/high/High.h"
printf '#pragma once\n' >"$dir/host/back/Back.h"
printf '#include <engine/low/Low.h>\n#include "engine/low/Low.h"\n' >"$dir/engine/high/High.cpp"
printf '#include "engine/low/Low.h"\n' >"$dir/host/back/Back.cpp"
# describe [HIGH'S LINKS [BACK'S LINKS]]
describe() {
  printf 'root %s\nnm true\nhostinterfaces low\n' "$dir"
  printf 'module low\nfolder engine/low\nlibrary \nlinks \nsources engine/low/Low.cpp\n'
  printf 'module high\nfolder engine/high\nlibrary \nlinks %s\nsources engine/high/High.cpp\n' "${1:-low}"
  printf 'module back\nfolder host/back\nlibrary \nlinks %s\nsources host/back/Back.cpp\n' "${2:-low}"
}
describe >"$dir/layering.txt"
fail=0
# refuses WHAT EXPECTED: the check exits 1 and prints the EXPECTED line.
refuses() {
  out=$("$check" "$dir/layering.txt"); code=$?
  if [ "$code" != 1 ] || ! grep -qF "$2" <<<"$out"; then echo "$1 was not refused (exit $code):"; echo "$out"; fail=1; fi
}
holds() {
  out=$("$check" "$dir/layering.txt"); code=$?
  if [ "$code" != 0 ]; then echo "$1 was refused (exit $code):"; echo "$out"; fail=1; fi
}
for form in '<engine/high/High.h>' '"engine/high/High.h"'; do
  printf '#include <vector>\n#include %s\n' "$form" >"$dir/engine/low/Low.cpp"
  refuses "an include $form from low" 'engine/low/Low.cpp:2: low includes engine/high/High.h of high'
done
printf '#include <vector>\n#include "host/back/Back.h"\n' >"$dir/engine/low/Low.cpp"
refuses "an engine include of a host header" 'engine/low/Low.cpp:2: low includes host/back/Back.h, a host header'
printf '#include <vector>\n' >"$dir/engine/low/Low.cpp"
describe 'low;back' >"$dir/layering.txt"
refuses "an engine link of a host layer" 'high links the host layer back'
describe low 'low;high' >"$dir/layering.txt"
printf '#include "engine/high/High.h"\n' >"$dir/host/back/Back.cpp"
refuses "a host include of an engine module that is no interface" \
  "host/back/Back.cpp:1: back includes engine/high/High.h of high, which is not among the host's engine interfaces"
refuses "a host link of an engine module that is no interface" "back links high, which is not among the host's engine interfaces"
printf '#include "engine/low/Low.h"\n' >"$dir/host/back/Back.cpp"
describe >"$dir/layering.txt"
mkdir -p "$dir/game/common" "$dir/game/hud" "$dir/game/effects"
printf '#include "engine/low/Low.h"\n#include "game/GameCodeRefs.h"\n' >"$dir/game/common/Parts.h"
printf '#pragma once\n' >"$dir/game/hud/HudParts.h"
printf '#pragma once\n' >"$dir/game/effects/Smoke.h"
printf '#pragma once\n' >"$dir/game/Program.h"
printf '#include "game/common/Parts.h"\n#include "game/hud/HudParts.h"\n#include <game/GameCodeRefs.h>\n' \
  >"$dir/game/hud/Hud.cpp"
holds "the stack that holds"
printf '#include "game/common/Parts.h"\n#include <engine/low/Low.h>\n' >"$dir/game/hud/Hud.cpp"
refuses "a game folder's engine include" 'game/hud/Hud.cpp:2: game/hud includes engine/low/Low.h'
# file, include, the break it must print
while IFS='|' read -r file include expected; do
  printf '#include "game/common/Parts.h"\n#include %s\n' "$include" >"$dir/$file"
  refuses "$file's include $include" "$expected"
  rm "$dir/$file"
done <<'CASES'
game/hud/Hud.cpp|"game/effects/Smoke.h"|game/hud/Hud.cpp:2: game/hud includes game/effects/Smoke.h, which is not of game/hud, game/common
game/hud/Hud.cpp|<game/effects/Smoke.h>|game/hud/Hud.cpp:2: game/hud includes game/effects/Smoke.h, which is not of game/hud, game/common
game/hud/Hud.cpp|"game/Program.h"|game/hud/Hud.cpp:2: game/hud includes game/Program.h, which is not of game/hud, game/common
game/common/Shared.h|"game/hud/HudParts.h"|game/common/Shared.h:2: game/common includes game/hud/HudParts.h, which game/common
CASES
rm -f "$dir/game/hud/Hud.cpp"
# A line of game/effects/Smoke.cpp, the break it must print (empty: it holds).
while IFS='|' read -r text expected; do
  printf '#include "game/common/Parts.h"\n%s\n' "$text" >"$dir/game/effects/Smoke.cpp"
  if [ -n "$expected" ]; then refuses "the game's line $text" "$expected"; else holds "the game's line $text"; fi
done <<'CASES'
double d = spd * std::pow(0.9, dtr);|game/effects/Smoke.cpp:2: calls the C library's std::pow, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_Pow (engine/code/CrMath.h)
float s = sinf (a);|game/effects/Smoke.cpp:2: calls the C library's sinf, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_SinF (engine/code/CrMath.h)
double t = std::tanh(x);|game/effects/Smoke.cpp:2: calls the C library's std::tanh, which is not correctly rounded (its last bit differs by processor and by library); build it from the engine's CrMath routines
double h = std::hypot(a, b);|game/effects/Smoke.cpp:2: calls the C library's std::hypot, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_Hypot (engine/code/CrMath.h)
double d = spd * CrMath_Pow(0.9, dtr) + CrMath_Hypot(a, b);|
double e = shape.pow(2) + Curve::sin(a) + v->cos(b) + std::sqrt(a) + std::fmod(a, b);|
double f = 1; // std::sin(a) would round by processor|
double f = 1; /* std::sin(a) would round by processor */ double g = std::floor(f);|
const char* g = "std::cos(a)";|
CASES
# The spellings that hide a call from a reader of a name and its "(": the
# global namespace's, an alias of std's, a pointer to it, a macro's body, the
# compiler's builtin, a "(" on the next line, and a character literal or an
# escaped backslash in a text before it on the line. A declaration of such a
# name (the engine's own definition of it) and a digit separator hold.
while IFS='|' read -r text expected; do
  printf '#include "game/common/Parts.h"\n%b\n' "$text" >"$dir/game/effects/Smoke.cpp"
  if [ -n "$expected" ]; then refuses "the game's lines $text" "$expected"; else holds "the game's lines $text"; fi
done <<'CASES'
double a = ::sin(x);|game/effects/Smoke.cpp:2: calls the C library's ::sin, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_Sin (engine/code/CrMath.h)
namespace m = std;\ndouble a = m::pow(x, y);|game/effects/Smoke.cpp:3: calls the C library's m::pow, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_Pow (engine/code/CrMath.h)
namespace m = ::std;\ndouble a = m::cos(x);|game/effects/Smoke.cpp:3: calls the C library's m::cos
double (*f)(double) = std::sin;|game/effects/Smoke.cpp:2: takes the C library's std::sin, which is not correctly rounded
#define SINE std::sin|game/effects/Smoke.cpp:2: takes the C library's std::sin
#define HALF(x) std::exp(x / 2)|game/effects/Smoke.cpp:2: calls the C library's std::exp
double a = __builtin_sin(x);|game/effects/Smoke.cpp:2: calls the C library's __builtin_sin, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_Sin (engine/code/CrMath.h)
double a = std::sin\n    (x);|game/effects/Smoke.cpp:2: calls the C library's std::sin
double a = 2 * pow\n(x, y);|game/effects/Smoke.cpp:2: calls the C library's pow
const char q = '"'; double a = std::sin(x);|game/effects/Smoke.cpp:2: calls the C library's std::sin
const char* s = "\\\\"; double a = std::sin(x);|game/effects/Smoke.cpp:2: calls the C library's std::sin
extern "C" float sinf(float x) noexcept { return CrMath_SinF(x); }\nvoid sincosf(float x, float* s, float* c) noexcept;|
int n = 1'000'000; double a = CrMath_Sin(x) + mine::sin(x);|
double a = std::sin\n;|game/effects/Smoke.cpp:2: takes the C library's std::sin
double a = sin\n;|
CASES
printf '#pragma once\n' >"$dir/game/effects/Smoke.cpp"
# The same rule over the engine: a file of an engine module (here the
# matrices' sine as it stood), a call on the line after a block comment's
# end, the frame draw's view matrices, which scripts read; the layers' draw,
# text drawing and the mixer hold.
mkdir -p "$dir/engine/draw" "$dir/engine/font" "$dir/engine/sound"
while IFS='|' read -r file text expected; do
  printf '%b' "$text" >"$dir/$file"
  if [ -n "$expected" ]; then refuses "$file's $text" "$expected"; else holds "$file's $text"; fi
  rm "$dir/$file"
done <<'CASES'
engine/low/Low.cpp|float Sin(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }\n|engine/low/Low.cpp:1: calls the C library's std::sin, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_Sin (engine/code/CrMath.h)
engine/low/Low.h|/* a block\n   std::cos(a) in it */ float c = std::cos(a);\n|engine/low/Low.h:2: calls the C library's std::cos
engine/draw/FrameDraw.cpp|const float up = std::sin(-angle);\n|engine/draw/FrameDraw.cpp:1: calls the C library's std::sin, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_Sin (engine/code/CrMath.h)
engine/draw/LayerDraw.cpp|const float s = std::sin(a);\n|
engine/font/Text.cpp|const float s = std::sin(r);\n|
engine/sound/ALMixer.cpp|const float pan = std::cos(a) + std::pow(2.0f, p);\n|
CASES
printf '#pragma once\n' >"$dir/engine/low/Low.h"
# The includes named from the root: file, its text, the break it must print
# (empty: it holds).
mkdir -p "$dir/tests/low" "$dir/scripts"
printf '#pragma once\n' >"$dir/tests/low/LowSupport.h"
# The words the house check refuses are put together here, not written out,
# so that this file's own cases do not say them: {W} is the capitalised
# section word, {S} the design documents' short name and {L} their long one.
word=$(printf 'P%s' art)
short=$(printf 's%s' pec)
long="${short}ification"
while IFS='|' read -r file text expected; do
  for field in text expected; do
    value=${!field}
    value=${value//\{W\}/$word}
    value=${value//\{S\}/$short}
    value=${value//\{L\}/$long}
    printf -v "$field" '%s' "$value"
  done
  printf '%b' "$text" >"$dir/$file"
  if [ -n "$expected" ]; then refuses "$file's $text" "$expected"; else holds "$file's $text"; fi
  rm "$dir/$file"
done <<'CASES'
engine/low/Low.cpp|#include <vector>\n#include "../low/Low.h"\n|engine/low/Low.cpp:2: includes ../low/Low.h by a path relative to the including file
tests/low/test_low.cpp|#include "LowSupport.h"\n|tests/low/test_low.cpp:1: includes LowSupport.h by a path relative to the including file
tests/low/test_low.cpp|#include "./LowSupport.h"\n|tests/low/test_low.cpp:1: includes ./LowSupport.h by a path relative to the including file
tests/low/test_low.cpp|#include "tests/low/LowSupport.h"\n#include "gtest/gtest.h"\n|
engine/low/Low.cpp|// Runs the script as the {W} says.\n|engine/low/Low.cpp:1: a comment says "the {W}"
engine/low/Low.cpp|int a;  /* by its {W}'s rule */\n|engine/low/Low.cpp:1: a comment says "its {W}'s"
engine/low/Low.cpp|/* A table:\n   the {W}s say so */\n|engine/low/Low.cpp:2: a comment says "the {W}s"
engine/low/Low.cpp|// Kept as {W} 9.131 lists it.\n|engine/low/Low.cpp:1: a comment says "{W} 9.131"
engine/low/Low.cpp|// The figure the {S} gives.\n|engine/low/Low.cpp:1: a comment says "{S}"
scripts/run.sh|echo hello\040\040# as the {L} has it\n|scripts/run.sh:1: a comment says "{L}"
engine/low/Low.cpp|// {W} of the frame waits; a part of the flight; {W}s 2, 2, 0 a step.\nconst char* t = "the {W}";\nint {S} = 0;\n|
scripts/run.sh|echo "the {W} # the {S}"\n|
CASES

# The math rule over the engine's objects (--objects), built one a source by
# the compiler given: every spelling above, and a call inside a system
# header's inline function (the complex numbers' polar form), is an undefined
# symbol of its object, and names the source and the object; so is a bare
# name's pointer, which the text's reader passes over. A file that only draws
# holds. A routine an engine object defines is the engine's for the modules
# standing on its module (high on low) and no other. A build that compiles
# the libraries' sources in batches is refused: its objects mix the files.
[ -n "$cxx" ] || { echo "no compiler given for the objects' cases"; exit 1; }
mkdir -p "$dir/engine/draw"
for f in engine/low/Low.cpp engine/high/High.cpp engine/draw/Draw.cpp; do printf 'int unused_%s;\n' "${f//[\/.]/_}" >"$dir/$f"; done
printf '#pragma once\n' >"$dir/engine/low/Low.h"
rm -f "$dir/engine/low/Routines.cpp" "$dir/engine/high/Routines.cpp"
# object FILE: the object the build makes of FILE (engine/<m>/X.cpp) in module <m>.
object() { local m=${1#engine/}; m=${m%%/*}; echo "$dir/build/engine/$m/CMakeFiles/$m.dir/${1##*/}.o"; }
describe_objects() {
  local batches=${1:-OFF} m f
  printf 'root %s\nnm %s\nbatches %s\nhostinterfaces low\n' "$dir" "$nm" "$batches"
  for m in low high draw; do
    local sources="" objects=""
    for f in "$dir"/engine/$m/*.cpp; do
      f=${f#"$dir"/}
      sources+="$f;"
      objects+="$(object "$f");"
      # Compiled again only when its text changed.
      if ! cmp -s "$dir/$f" "$(object "$f").source"; then
        mkdir -p "$(dirname "$(object "$f")")"
        "$cxx" -std=c++20 -O0 -w -I"$dir" -c "$dir/$f" -o "$(object "$f")" >&2 || echo "FAILED: $f did not compile" >&2
        cp "$dir/$f" "$(object "$f").source"
      fi
    done
    local links=""
    [ "$m" = low ] || links=low
    printf 'module %s\nfolder engine/%s\nlibrary \nlinks %s\nsources %s\nobjects %s\n' "$m" "$m" "$links" "$sources" "$objects"
  done
}
# objects_case WHAT EXPECTED: the check with --objects exits 1 printing
# EXPECTED, or (EXPECTED empty) exits 0.
objects_case() {
  describe_objects >"$dir/layering.txt"
  out=$("$check" --objects "$dir/layering.txt"); code=$?
  if [ -n "$2" ]; then
    if [ "$code" != 1 ] || ! grep -qF "$2" <<<"$out"; then echo "$1 was not refused (exit $code):"; echo "$out"; fail=1; fi
  elif [ "$code" != 0 ]; then
    echo "$1 was refused (exit $code):"; echo "$out"; fail=1
  fi
}
# An object is named by its path from the project's root.
low_object=$(object engine/low/Low.cpp)
low_object=${low_object#"$dir"/}
while IFS='|' read -r file text expected; do
  printf '#include <cmath>\n#include <complex>\n%b\n' "$text" >"$dir/$file"
  shown=$(object "$file")
  objects_case "$file's $text" "${expected//@OBJECT@/${shown#"$dir"/}}"
  printf 'int unused;\n' >"$dir/$file"
done <<'CASES'
engine/low/Low.cpp|double f(double x) { return ::sin(x); }|engine/low/Low.cpp: its object @OBJECT@ calls the C library's sin, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_Sin (engine/code/CrMath.h)
engine/low/Low.cpp|namespace m = std;\ndouble f(double x) { return m::pow(x, 3.0); }|engine/low/Low.cpp: its object @OBJECT@ calls the C library's pow
engine/low/Low.cpp|double (*const f)(double) = sin;\ndouble g(double x) { return f(x); }|engine/low/Low.cpp: its object @OBJECT@ calls the C library's sin
engine/low/Low.cpp|#define SINE std::sin\ndouble f(double x) { return SINE(x); }|engine/low/Low.cpp: its object @OBJECT@ calls the C library's sin
engine/low/Low.cpp|double f(double x) { return __builtin_sin(x); }|engine/low/Low.cpp: its object @OBJECT@ calls the C library's sin
engine/low/Low.cpp|float f(float x) { return std::sin\n(x); }|engine/low/Low.cpp: its object @OBJECT@ calls the C library's sinf, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_SinF (engine/code/CrMath.h)
engine/low/Low.cpp|double f(double x) { const char q = '"'; return std::sin(x) + q; }|engine/low/Low.cpp: its object @OBJECT@ calls the C library's sin
engine/low/Low.cpp|double f(double x) { const char* s = "\\\\"; return std::sin(x) + s[0]; }|engine/low/Low.cpp: its object @OBJECT@ calls the C library's sin
engine/high/High.cpp|std::complex<double> f(double a) { return std::polar(1.0, a); }|engine/high/High.cpp: its object @OBJECT@ calls the C library's cos
engine/draw/Draw.cpp|float f(float a) { return std::sin(a) + std::cos(a); }|
engine/high/High.cpp|double f(double a) { return a * 2.0; }|
CASES
# The engine's own definition: low's, taken by high and by low's other files
# (through a library's header, as the physics library's rotations take it);
# then high's, which low does not stand on.
mkdir -p "$dir/third"
printf '#include <cmath>\ninline float Turn(float a) { return sinf(a); }\n' >"$dir/third/turn.h"
printf '#include <cmath>\nextern "C" float sinf(float x) noexcept { return x; }\n' >"$dir/engine/low/Routines.cpp"
printf '#include "third/turn.h"\nfloat f(float a) { return Turn(a); }\n' >"$dir/engine/high/High.cpp"
printf '#include "third/turn.h"\nfloat g(float a) { return Turn(a); }\n' >"$dir/engine/low/Low.cpp"
objects_case "low's definition of sinf, called by high and by low" ""
mv "$dir/engine/low/Routines.cpp" "$dir/engine/high/Routines.cpp"
objects_case "high's definition of sinf, called by low" "engine/low/Low.cpp: its object $low_object calls the C library's sinf"
describe_objects ON >"$dir/layering.txt"
out=$("$check" --objects "$dir/layering.txt" 2>&1); code=$?
if [ "$code" != 2 ] || ! grep -qF "this one compiles the libraries' sources in batches" <<<"$out"; then
  echo "a build in batches was not refused (exit $code):"; echo "$out"; fail=1
fi
exit $fail
