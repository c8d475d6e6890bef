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
# game/common's include of a game folder. An engine, host or game file's call
# of a math routine that is not correctly rounded (std::pow, a bare sinf,
# std::hypot, the matrices' double sine of a float angle, the complex forms,
# the Bessel functions, the reentrant and _FloatN forms, SDL's wrappers,
# FreeType's fixed-point ones, the C++ library's special functions and
# polar) breaks the math rule and names the engine's stand-in; the engine's
# routines, the exact ones (sqrt, fmod, fma, SDL_floor), a member or another
# namespace's of the same name, the names in a comment, a block comment or a
# text hold, and so do the files on the project's list of those that only
# draw or make sound (its mixer, a sprite's draw), but not the others of
# their folders, nor the vector sprites' file, whose rotation the hit test of
# collision_shape takes; so does a declaration of such a name. The C++
# library's special functions, which leave no symbol, are refused by a bare
# call (which the lookup by a std argument reaches without a using), by
# their bare name where the file, a project header it includes or its
# <math.h> takes std's names in, qualified by a namespace of the project's
# that takes std's in (zz::hermite after namespace zz { using namespace
# std; }, zz::q::hermite after an alias of std declared in zz), and through
# blanks or a line end around std's "::"; so are the reserved names of its
# internals (std::__detail::__poly_hermite), x87 instructions of inline
# assembly, its literals joined and escapes read, and an assembler name of
# such a routine; each file is read as the compiler reads it, its lines
# spliced first (std::her\ then mite on the next line), and a keyword before
# "::" leaves a name global (return ::hermite(3, x)); the headers of every
# name (.hpp, .inc) are read. The rule reads the sources, the headers below the folder
# and the project's headers included of a build-time generator that the
# description names (as it names the data file's), in their text and their
# objects, as it reads the game's; not a tool it does not name, nor a
# test. A list that names a file the project lacks stops the check. The spellings that hide a
# call from a reader of names break the rule too (the global namespace's, an
# alias of std, a pointer, a macro, the compiler's builtin, a "(" on the next
# line, a character literal or an escaped backslash before it), and with
# --objects so does each engine, host or game object's undefined symbol of
# such a routine, in any spelling: a call in a system header's inline
# function (the complex numbers' abs and polar form), the compiler runtime's
# complex division and multiplication, a bare name's pointer,
# glibc's vector and finite-only entries, as well, and the objects of the
# display extension, a library loaded at run time; a routine an engine
# object defines holds for the modules standing on its own. The build's own
# description names the objects of every module that compiles sources. A unity batch's object
# names its batch and its sources; a batch of listed files holds, and one
# that mixes them with others stops the check. Every source names what it includes
# from the project root: a path with a ".." part, or a quoted header found
# beside the including file by its bare name, breaks the rule, spliced or
# not; a quoted path from the root, a bare name that is no file beside it,
# and an include inside a comment, hold. A comment
# that points at the design documents' sections or their name breaks the
# house's words, in a C++ source and a script alike; the same words in a
# string or in code, and "part" as an ordinary word, hold.
#   test_layercheck_includes.sh LAYERCHECK CXX NM PICTURE_AND_SOUND_LIST BUILD_LAYERING
set -u
check=$1
cxx=${2:-}
nm=${3:-nm}
list=${4:-}
build_layering=${5:-}
[ -r "$list" ] || { echo "FAILED: no list of the files that only draw or make sound given"; exit 1; }
[ -r "$build_layering" ] || { echo "FAILED: no description of the build given"; exit 1; }
dir=$(mktemp -d) || { echo "FAILED: no scratch folder"; exit 1; }
trap 'rm -rf "$dir"' EXIT
# The project's list of the files the math rule passes over, each standing
# in the scratch project (empty until a case writes it).
listed=$(sed -e 's/#.*//' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' -e '/^$/d' "$list")
while IFS= read -r f; do mkdir -p "$dir/$(dirname "$f")" && : >"$dir/$f"; done <<<"$listed"
is_listed() { grep -qxF "$1" <<<"$listed"; }
mkdir -p "$dir/engine/low" "$dir/engine/high" "$dir/host/back"
printf '#pragma once\n' >"$dir/engine/low/Low.h"
printf '#pragma once\n' >"$dir/engine/high/High.h"
printf '#pragma once\n' >"$dir/host/back/Back.h"
printf '#include <engine/low/Low.h>\n#include "engine/low/Low.h"\n' >"$dir/engine/high/High.cpp"
printf '#include "engine/low/Low.h"\n' >"$dir/host/back/Back.cpp"
# describe [HIGH'S LINKS [BACK'S LINKS]]
describe() {
  printf 'root %s\nnm true\npictureandsound %s\nhostinterfaces low\n' "$dir" "$list"
  printf 'module low\nfolder engine/low\nlibrary \nlinks \nsources engine/low/Low.cpp\n'
  printf 'module high\nfolder engine/high\nlibrary \nlinks %s\nsources engine/high/High.cpp\n' "${1:-low}"
  printf 'module back\nfolder host/back\nlibrary \nlinks %s\nsources host/back/Back.cpp\n' "${2:-low}"
  printf 'mathmodule gen\nfolder tools/gen\nlinks low\nsources tools/gen/Picture.cpp\n'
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
# Every name of such a routine of the C library and of the libraries the
# engine links: the complex forms (std::abs and the other functions of a
# std::complex leave them), the Bessel functions, the reentrant and other
# forms, the _FloatN types' and a later C library's, the finite-only
# entries, SDL's wrappers and FreeType's fixed-point routines; the C++
# library's own only through std. Exact routines (fma, nextafter, SDL's
# sqrt and floor), variables of those names, a bare polar and another
# namespace's or a member hold.
while IFS='|' read -r text expected; do
  printf '#include "game/common/Parts.h"\n%b\n' "$text" >"$dir/game/effects/Smoke.cpp"
  if [ -n "$expected" ]; then refuses "the game's lines $text" "$expected"; else holds "the game's lines $text"; fi
done <<'CASES'
double a = cabs(z);|game/effects/Smoke.cpp:2: calls the C library's cabs, which is not correctly rounded (its last bit differs by processor and by library); build it from the engine's CrMath routines (engine/code/CrMath.h)
float a = cargf(z);|game/effects/Smoke.cpp:2: calls the C library's cargf, which is not correctly rounded (its last bit differs by processor and by library)
auto e = ::cexp(z) * 2.0;|game/effects/Smoke.cpp:2: calls the C library's ::cexp
auto e = clog10l(z);|game/effects/Smoke.cpp:2: calls the C library's clog10l
auto w = csqrtf(z) + ccosh(z);|game/effects/Smoke.cpp:2: calls the C library's csqrtf
auto w = catanh(z);|game/effects/Smoke.cpp:2: calls the C library's catanh
double b = j0(x) * 2;|game/effects/Smoke.cpp:2: calls the C library's j0, which is not correctly rounded (its last bit differs by processor and by library)
double b = jn(2, x);|game/effects/Smoke.cpp:2: calls the C library's jn
float b = y1f(x);|game/effects/Smoke.cpp:2: calls the C library's y1f
double g = lgamma_r(x, &sign);|game/effects/Smoke.cpp:2: calls the C library's lgamma_r
float g = lgammaf_r(x, &sign);|game/effects/Smoke.cpp:2: calls the C library's lgammaf_r
double g = gamma(x);|game/effects/Smoke.cpp:2: calls the C library's gamma
double d = sinf128(x);|game/effects/Smoke.cpp:2: calls the C library's sinf128
double d = exp10f32x(x) + pow10(y);|game/effects/Smoke.cpp:2: calls the C library's exp10f32x
double d = __sin_finite(x);|game/effects/Smoke.cpp:2: calls the C library's __sin_finite, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_Sin (engine/code/CrMath.h)
double d = __builtin_cexp(z);|game/effects/Smoke.cpp:2: calls the C library's __builtin_cexp
double d = sinpi(x) + rootn(x, 3);|game/effects/Smoke.cpp:2: calls the C library's sinpi
double s = SDL_sin(x);|game/effects/Smoke.cpp:2: calls SDL's SDL_sin, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_Sin (engine/code/CrMath.h)
float s = SDL_atan2f(y, x);|game/effects/Smoke.cpp:2: calls SDL's SDL_atan2f, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_Atan2F (engine/code/CrMath.h)
float s = SDL_powf(x, y);|game/effects/Smoke.cpp:2: calls SDL's SDL_powf, which is not correctly rounded (its last bit differs by processor and by library); build it from the engine's CrMath routines
double s = SDL_log10(x) + SDL_acos(y);|game/effects/Smoke.cpp:2: calls SDL's SDL_log10
long r = FT_Sin(angle);|game/effects/Smoke.cpp:2: calls FreeType's FT_Sin, which is not correctly rounded (its last bit differs by processor and by library)
FT_Vector_Rotate(&v, angle);|game/effects/Smoke.cpp:2: calls FreeType's FT_Vector_Rotate
auto z = std::polar(1.0, a);|game/effects/Smoke.cpp:2: calls the C++ library's std::polar, which is not correctly rounded (its last bit differs by processor and by library)
double c = std::arg(z);|game/effects/Smoke.cpp:2: calls the C++ library's std::arg
namespace m = std;\ndouble c = m::cyl_bessel_j(0.5, x);|game/effects/Smoke.cpp:3: calls the C++ library's m::cyl_bessel_j
double c = std::riemann_zetal(x);|game/effects/Smoke.cpp:2: calls the C++ library's std::riemann_zetal
double f = fma(a, b, c) + nextafter(a, b) + remainder(a, b) + fdim(a, b) + std::norm(z);|
double s = SDL_sqrt(x) + SDL_floor(y) + SDL_fmod(a, b); SDL_Log("%f", s);|
double y0 = 1, y1 = y0 + 2; int gamma = 2; double beta = gamma * 2.0;|
auto z = polar(1.0, a) + mine::arg(w) + v.arg() + q->hermite(2) + Curve::beta(3);|
CASES
# The C++ library's special functions leave no symbol of their own (their
# series are inline in its headers), so the text alone can name them: by a
# bare name where the file takes std's names in (using namespace std, or an
# alias of it, using std::name), std's written with blanks around its "::"
# or its "::" at a line's end, its tr1 namespace and a macro standing for
# std. Inline x87 assembly computes a sine, a tangent, an arc tangent, a
# power of 2 or a logarithm as the processor rounds it, and an assembler
# name gives a declaration a routine's symbol. Held: another namespace
# taken in, a declaration, an exact instruction, an empty asm, the names in
# a text outside assembly.
while IFS='|' read -r text expected; do
  printf '#include "game/common/Parts.h"\n%b\n' "$text" >"$dir/game/effects/Smoke.cpp"
  if [ -n "$expected" ]; then refuses "the game's lines $text" "$expected"; else holds "the game's lines $text"; fi
done <<'CASES'
using namespace std;\ndouble h = hermite(2, x);|game/effects/Smoke.cpp:3: calls the C++ library's hermite, which is not correctly rounded (its last bit differs by processor and by library); build it from the engine's CrMath routines (engine/code/CrMath.h)
using namespace std;\ndouble l = 1 + legendre(3, x);|game/effects/Smoke.cpp:3: calls the C++ library's legendre
using namespace ::std;\ndouble l = assoc_legendre(3, 1, x);|game/effects/Smoke.cpp:3: calls the C++ library's assoc_legendre
using namespace std;\ndouble e = comp_ellint_1(k) + comp_ellint_2(k);|game/effects/Smoke.cpp:3: calls the C++ library's comp_ellint_2
using namespace std;\nfloat e = comp_ellint_3f(k, n);|game/effects/Smoke.cpp:3: calls the C++ library's comp_ellint_3f
using namespace std;\ndouble (*f)(unsigned, double) = hermite;|game/effects/Smoke.cpp:3: takes the C++ library's hermite
namespace m = std;\nusing namespace m;\ndouble e = comp_ellint_1(k);|game/effects/Smoke.cpp:4: calls the C++ library's comp_ellint_1
using std::legendre;\ndouble l = legendre(2, x);|game/effects/Smoke.cpp:3: calls the C++ library's legendre
using std::legendre;\ndouble l = legendre(2, x);|game/effects/Smoke.cpp:2: takes the C++ library's std::legendre
double h = std :: hermite(2, x);|game/effects/Smoke.cpp:2: calls the C++ library's std::hermite
double h = std::\n    hermite(2, x);|game/effects/Smoke.cpp:3: calls the C++ library's std::hermite
double h = std\n  ::comp_ellint_1(k);|game/effects/Smoke.cpp:3: calls the C++ library's std::comp_ellint_1
double h = ::std::tr1::legendre(2, x);|game/effects/Smoke.cpp:2: calls the C++ library's ::std::tr1::legendre
#define NS std\ndouble h = NS::assoc_legendre(2, 1, x);|game/effects/Smoke.cpp:3: calls the C++ library's NS::assoc_legendre
#define TURN(x) std:: \\\n  comp_ellint_2(x)|game/effects/Smoke.cpp:3: calls the C++ library's std::comp_ellint_2
double s = std :: sin(a);|game/effects/Smoke.cpp:2: calls the C library's std::sin
double h = hermite(std::integral_constant<unsigned, 3>{}, x);|game/effects/Smoke.cpp:2: calls the C++ library's hermite, which is not correctly rounded (its last bit differs by processor and by library); build it from the engine's CrMath routines (engine/code/CrMath.h)
template <class N>\ndouble H(N n, double x) { return legendre(n, x) + assoc_laguerref(n, 1, x); }|game/effects/Smoke.cpp:3: calls the C++ library's assoc_laguerref
double h = ::ellint_1(k, phi);|game/effects/Smoke.cpp:2: calls the C++ library's ::ellint_1
#include <math.h>\ndouble (*f)(unsigned, double) = hermite;|game/effects/Smoke.cpp:3: takes the C++ library's hermite
asm("fs" "in" : "+t"(x));|game/effects/Smoke.cpp:2: runs the x87 instruction fsin in inline assembly, the processor's own sin
asm(\n  "fpt"\n  /* its tangent */ "an" : "+t"(x));|game/effects/Smoke.cpp:3: runs the x87 instruction fptan
asm("f\\x63os" : "+t"(x)); asm("fld %%st\\n\\tf\\163in" : "+t"(y));|game/effects/Smoke.cpp:2: runs the x87 instruction fsin
asm("f\\x63os" : "+t"(x)); asm("fld %%st\\n\\tf\\163in" : "+t"(y));|game/effects/Smoke.cpp:2: runs the x87 instruction fcos
extern "C" double sine(double) __asm__("s" "in");|game/effects/Smoke.cpp:2: takes the C library's sin by its assembler name
double h = std::__detail::__poly_hermite(3, x);|game/effects/Smoke.cpp:2: calls the C++ library's std::__detail::__poly_hermite, which is not correctly rounded (its last bit differs by processor and by library); build it from the engine's CrMath routines (engine/code/CrMath.h)
double e = std::__detail::__comp_ellint_1<double>(k) + std::__detail::__gamma(x);|game/effects/Smoke.cpp:2: calls the C++ library's std::__detail::__comp_ellint_1
double e = std::__detail::__comp_ellint_1<double>(k) + std::__detail::__gamma(x);|game/effects/Smoke.cpp:2: calls the C++ library's std::__detail::__gamma
namespace d = std::__detail;\nauto p = &d::__poly_legendre_p<double>;|game/effects/Smoke.cpp:3: takes the C++ library's d::__poly_legendre_p
using namespace std::__detail;\ndouble z = __riemann_zeta_sum(s);|game/effects/Smoke.cpp:3: calls the C++ library's __riemann_zeta_sum
auto z = std::__complex_exp(w);|game/effects/Smoke.cpp:2: calls the C++ library's std::__complex_exp
asm("fsin" : "=t"(y) : "0"(x));|game/effects/Smoke.cpp:2: runs the x87 instruction fsin in inline assembly, the processor's own sin, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_Sin (engine/code/CrMath.h)
__asm__ __volatile__("fldl %1\\n\\tfcos\\n\\tfstpl %0" : "=m"(y) : "m"(x));|game/effects/Smoke.cpp:2: runs the x87 instruction fcos in inline assembly, the processor's own cos
__asm__ volatile(\n    "fldl %2\\n"\n    "fldl %1\\n"\n    "fpatan\\n"\n    : "=t"(a) : "m"(x), "m"(y));|game/effects/Smoke.cpp:5: runs the x87 instruction fpatan in inline assembly, the processor's own atan2, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_Atan2 (engine/code/CrMath.h)
asm("fptan; fstp %%st(0)" : "+t"(x));|game/effects/Smoke.cpp:2: runs the x87 instruction fptan
__asm("fsincos" : "=t"(c), "=u"(s) : "0"(x));|game/effects/Smoke.cpp:2: runs the x87 instruction fsincos
asm("f2xm1" : "+t"(x));|game/effects/Smoke.cpp:2: runs the x87 instruction f2xm1 in inline assembly, the processor's own exp2
asm("FYL2X" : "=t"(r) : "0"(x), "u"(y) : "st(1)");|game/effects/Smoke.cpp:2: runs the x87 instruction FYL2X in inline assembly, the processor's own log2
asm("fyl2xp1" : "=t"(r) : "0"(x), "u"(y) : "st(1)");|game/effects/Smoke.cpp:2: runs the x87 instruction fyl2xp1
extern "C" double sine(double) __asm__("sin");|game/effects/Smoke.cpp:2: takes the C library's sin by its assembler name, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_Sin (engine/code/CrMath.h)
using namespace std::chrono;\ndouble beta = 2; double (*h)(unsigned, double) = hermite; auto l = &legendre;|
namespace c = std::chrono;\nusing namespace c;\nauto h = comp_ellint_1;|
using namespace std;\ndouble y0 = 1; float beta = 2; double h = mine::hermite(2, x) + v.legendre(1);|
asm("fsqrt" : "+t"(x)); asm volatile("" ::: "memory"); __asm__("fadd %%st(1), %%st" : "+t"(a) : "u"(b));|
const char* op = "fsin"; const char* name = "asm(\\"fcos\\")";|
asm("fs" : "+t"(x)); asm("in" ::: "memory"); asm("fs\\n\\tin" ::: "memory");|
double h = mine::hermite(2, x) + v.legendre(1) + Curve::beta(3); auto p = std::__addressof(h);|
CASES
# What a project header a file includes takes in of std's names (and what
# the headers it includes take in), the file takes in too, and so do the
# namespaces it declares.
printf '#pragma once\nusing namespace std;\n' >"$dir/game/effects/StdNames.h"
printf '#pragma once\n#include "game/effects/StdNames.h"\n' >"$dir/game/effects/Outer.h"
# A namespace a header declares and what it takes in, and an alias of it
# that another header declares, which names it where both are included (a
# header included through a macro's name is not read).
printf '#pragma once\nnamespace zz { using namespace std; }\n' >"$dir/game/effects/Spaces.h"
printf '#pragma once\nnamespace y = zz;\n' >"$dir/game/effects/Alias.h"
while IFS='|' read -r text expected; do
  printf '#include "game/common/Parts.h"\n%b\n' "$text" >"$dir/game/effects/Smoke.cpp"
  if [ -n "$expected" ]; then refuses "the game's lines $text" "$expected"; else holds "the game's lines $text"; fi
done <<'CASES'
#include "game/effects/StdNames.h"\ndouble (*f)(unsigned, double) = hermite;|game/effects/Smoke.cpp:3: takes the C++ library's hermite
#include "game/effects/Outer.h"\nauto e = &comp_ellint_2;|game/effects/Smoke.cpp:3: takes the C++ library's comp_ellint_2
#include "game/effects/Smoke.h"\nauto e = &comp_ellint_2;|
#include "game/effects/Spaces.h"\ndouble h = zz::hermite(2, x);|game/effects/Smoke.cpp:3: calls the C++ library's zz::hermite
#include "game/effects/Spaces.h"\n#include "game/effects/Alias.h"\nauto e = &y::comp_ellint_2;|game/effects/Smoke.cpp:4: takes the C++ library's y::comp_ellint_2
#include "game/effects/Alias.h"\nauto e = &y::comp_ellint_2;|
#define HEADER "game/effects/Spaces.h"\n#include HEADER\nauto e = &zz::comp_ellint_2;|
CASES
rm "$dir/game/effects/StdNames.h" "$dir/game/effects/Outer.h" "$dir/game/effects/Spaces.h" "$dir/game/effects/Alias.h"
# The file as the compiler reads it: its lines spliced before any name is
# read (a backslash at a line's end, blanks after it or not, joins the next
# line, in a name, its "::", a keyword, a directive or an assembly text), a
# raw string's text and a prefixed character literal passed over whole, the
# digraphs %: <% %> read as # { }, an assembly text's escapes of every form
# read (\x0073, \u0073, \u{73}, \o{163}); a name qualified by a namespace
# of the project's that takes std's in (its using-directive or
# -declaration, an alias declared in it, a namespace in it, nested, inline
# or unnamed, an alias of an alias, a namespace that nominates it, a macro
# standing for it) is std's, and a keyword before "::" leaves the name the
# global namespace's. Held: a namespace that takes in only std::chrono,
# another namespace of the same name, a line a comment's splice carries into
# the comment, a raw string's splice (its delimiter split, the string goes
# on), and what a macro makes where it is used, which the text cannot see (a
# name it pastes, an assembly text or the asm keyword it stands for).
while IFS='|' read -r text expected; do
  printf '#include "game/common/Parts.h"\n%b\n' "$text" >"$dir/game/effects/Smoke.cpp"
  if [ -n "$expected" ]; then refuses "the game's lines $text" "$expected"; else holds "the game's lines $text"; fi
done <<'CASES'
namespace zz { using namespace std; }\ndouble f(double x) { return zz::hermite(3, x); }|game/effects/Smoke.cpp:3: calls the C++ library's zz::hermite, which is not correctly rounded (its last bit differs by processor and by library); build it from the engine's CrMath routines (engine/code/CrMath.h)
namespace zz { namespace q = std; }\ndouble f(double x) { return zz::q::hermite(3, x); }|game/effects/Smoke.cpp:3: calls the C++ library's zz::q::hermite
double f(double x) { return std::her\\\nmite(3, x); }|game/effects/Smoke.cpp:2: calls the C++ library's std::hermite, which is not correctly rounded
void f(double x) { double r; __asm__("fs\\\nin" : "=t"(r) : "0"(x)); }|game/effects/Smoke.cpp:2: runs the x87 instruction fsin in inline assembly, the processor's own sin
double f(double x) { return ::hermite(3, x); }|game/effects/Smoke.cpp:2: calls the C++ library's ::hermite, which is not correctly rounded
double f(double x) { return ::sin(x); }|game/effects/Smoke.cpp:2: calls the C library's ::sin, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_Sin (engine/code/CrMath.h)
namespace zz { using std::legendre; }\nauto p = &zz::legendre;|game/effects/Smoke.cpp:3: takes the C++ library's zz::legendre
namespace a::b { using namespace std; }\nnamespace a { double f(double x) { return b::legendre(2, x); } }|game/effects/Smoke.cpp:3: calls the C++ library's b::legendre
namespace a { namespace b { namespace q = std; } }\nauto p = &a::b::q::assoc_laguerre;|game/effects/Smoke.cpp:3: takes the C++ library's a::b::q::assoc_laguerre
namespace a { inline namespace v1 { using namespace std; } }\nauto p = &a::comp_ellint_1;|game/effects/Smoke.cpp:3: takes the C++ library's a::comp_ellint_1
namespace a::inline v2 { namespace q = std; }\nauto p = &a::q::ellint_2;|game/effects/Smoke.cpp:3: takes the C++ library's a::q::ellint_2
namespace a { namespace { using namespace std; } }\nauto p = &a::sph_legendre;|game/effects/Smoke.cpp:3: takes the C++ library's a::sph_legendre
namespace a { namespace q = std; }\nnamespace r = a::q;\nnamespace s = r;\nauto p = &s::legendre;|game/effects/Smoke.cpp:5: takes the C++ library's s::legendre
namespace a { using namespace std; }\nnamespace b { using namespace a; }\nauto p = &b::legendre;|game/effects/Smoke.cpp:4: takes the C++ library's b::legendre
namespace a { using namespace std; }\nusing namespace a;\nauto p = &legendre;|game/effects/Smoke.cpp:4: takes the C++ library's legendre
void f() { namespace q = std; auto p = &q::hermite; }|game/effects/Smoke.cpp:2: takes the C++ library's q::hermite
namespace a { using namespace std; }\n#define NS a\nauto p = &NS::legendre;|game/effects/Smoke.cpp:4: takes the C++ library's NS::legendre
double f(double x) { switch (1) { case 1: throw ::cos(x); default: return ::std::hermite(2, x); } }|game/effects/Smoke.cpp:2: calls the C library's ::cos
double f(double x) { switch (1) { case 1: throw ::cos(x); default: return ::std::hermite(2, x); } }|game/effects/Smoke.cpp:2: calls the C++ library's ::std::hermite
using ::sin;|game/effects/Smoke.cpp:2: takes the C library's ::sin
double f(double x) { return std:\\\n:legendre(3, x); }|game/effects/Smoke.cpp:3: calls the C++ library's std::legendre
double f(double x) { return std::leg\\  \nendre(3, x); }|game/effects/Smoke.cpp:2: calls the C++ library's std::legendre
using name\\\nspace std;\nauto p = &legendre;|game/effects/Smoke.cpp:4: takes the C++ library's legendre
void f(double x) { __as\\\nm__("fsin" : "+t"(x)); }|game/effects/Smoke.cpp:3: runs the x87 instruction fsin
#define NS s\\\ntd\nauto p = &NS::legendre;|game/effects/Smoke.cpp:4: takes the C++ library's NS::legendre
const char* s = R"(say "hi)"; double a = std::sin(x);|game/effects/Smoke.cpp:2: calls the C library's std::sin
const char* s = u8R"x(a "b" (c))x"; double a = std::sin(x);|game/effects/Smoke.cpp:2: calls the C library's std::sin
const char* s = R"(a\\\n)"; double a = std::sin(x);|game/effects/Smoke.cpp:3: calls the C library's std::sin
const wchar_t q = L'"'; double a = std::sin(x);|game/effects/Smoke.cpp:2: calls the C library's std::sin
asm(R"(fsin)" : "+t"(x));|game/effects/Smoke.cpp:2: runs the x87 instruction fsin
asm("f\\x0073in" : "+t"(x)); asm("f\\x{73}incos");|game/effects/Smoke.cpp:2: runs the x87 instruction fsin
asm("f\\x0073in" : "+t"(x)); asm("f\\x{73}incos");|game/effects/Smoke.cpp:2: runs the x87 instruction fsincos
asm("f\\u{63}os" : "+t"(x)); asm("fpt\\o{141}n" : "+t"(x)); asm("fpat\\u0061n");|game/effects/Smoke.cpp:2: runs the x87 instruction fcos
asm("f\\u{63}os" : "+t"(x)); asm("fpt\\o{141}n" : "+t"(x)); asm("fpat\\u0061n");|game/effects/Smoke.cpp:2: runs the x87 instruction fptan
asm("f\\u{63}os" : "+t"(x)); asm("fpt\\o{141}n" : "+t"(x)); asm("fpat\\u0061n");|game/effects/Smoke.cpp:2: runs the x87 instruction fpatan
%:define NS std\nauto p = &NS::legendre;|game/effects/Smoke.cpp:3: takes the C++ library's NS::legendre
namespace zz <% using namespace std; %>\nauto p = &zz::legendre;|game/effects/Smoke.cpp:3: takes the C++ library's zz::legendre
namespace zz { using namespace std::chrono; namespace q = std::chrono; }\nauto p = &zz::legendre; auto r = &zz::q::hermite;|
namespace zz { using namespace std; }\nauto p = &mine::zz::legendre; double h = other::hermite(2, x);|
// a note \\\n double a = std::sin(x);|
const char* s = R"x(a)\\\nx" std::sin(x) )x";|
#define CAT(a, b) a##b\ndouble f(double x) { return std::CAT(her, mite)(3, x); }|
#define OP "fsin"\n#define ASM __asm__\nvoid f(double x) { asm(OP : "+t"(x)); ASM("fsin" : "+t"(x)); }|
CASES
printf '#pragma once\n' >"$dir/game/effects/Smoke.cpp"
# The same rule over the engine and the host layers: a file of an engine
# module (here the matrices' sine as it stood), a call on the line after a
# block comment's end, the frame draw's view matrices and a sound's gain,
# which scripts read, the vector sprites' rotation, which collision_shape's
# hit test takes, text measured and drawn, a host layer's; the listed files
# (a sprite's draw, the mixer) hold.
mkdir -p "$dir/engine/draw" "$dir/engine/font" "$dir/engine/sound" "$dir/engine/sprite"
while IFS='|' read -r file text expected; do
  [ -f "$dir/$file" ] && saved=$(cat "$dir/$file") || saved=
  printf '%b' "$text" >"$dir/$file"
  if [ -n "$expected" ]; then refuses "$file's $text" "$expected"; else holds "$file's $text"; fi
  if is_listed "$file" || [ -n "$saved" ]; then printf '%s\n' "$saved" >"$dir/$file"; else rm "$dir/$file"; fi
done <<'CASES'
engine/low/Low.cpp|float Sin(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }\n|engine/low/Low.cpp:1: calls the C library's std::sin, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_Sin (engine/code/CrMath.h)
engine/low/Low.h|/* a block\n   std::cos(a) in it */ float c = std::cos(a);\n|engine/low/Low.h:2: calls the C library's std::cos
engine/draw/FrameDraw.cpp|const float up = std::sin(-angle);\n|engine/draw/FrameDraw.cpp:1: calls the C library's std::sin, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_Sin (engine/code/CrMath.h)
engine/draw/LayerDraw.cpp|const float s = std::sin(a);\n|engine/draw/LayerDraw.cpp:1: calls the C library's std::sin
engine/sprite/VectorDraw.cpp|VectorAffine Rotate(float degrees) {\n    const float r = degrees * 3.1415927f / 180.0f;\n    const float c = std::cos(r), s = std::sin(r);\n|engine/sprite/VectorDraw.cpp:3: calls the C library's std::cos, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_Cos (engine/code/CrMath.h)
engine/font/Text.cpp|const float s = std::sin(r);\n|engine/font/Text.cpp:1: calls the C library's std::sin
engine/sound/AudioEmitter.cpp|const float gain = std::pow(d / ref, -roll);\n|engine/sound/AudioEmitter.cpp:1: calls the C library's std::pow
host/back/Back.cpp|#include "engine/low/Low.h"\nfloat angle = std::atan2(y, x);\n|host/back/Back.cpp:2: calls the C library's std::atan2
engine/sprite/SpriteDraw.cpp|const float c = std::cos(a), s = std::sin(a);\n|
engine/sound/ALMixer.cpp|const float pan = std::cos(a) + std::pow(2.0f, p);\n|
engine/low/Low.hpp|inline double Wave(double t) { return std::sin(t); }\n|engine/low/Low.hpp:1: calls the C library's std::sin
host/back/Back.inc|x = std::atan2(y, x);\n|host/back/Back.inc:1: calls the C library's std::atan2
CASES
printf '#pragma once\n' >"$dir/engine/low/Low.h"
# The same rule over a build-time generator whose output the game's state
# takes (a math module of the description outside engine/, host/ and game/,
# as the data file's generator is): its sources and its folder's headers.
# The engine's routines hold, and so do a file of its folder that is none of
# its sources, a tool the description does not name, and a test.
mkdir -p "$dir/tools/gen/fuzz" "$dir/tools/gen/art" "$dir/tools/other" "$dir/tests/low"
while IFS='|' read -r file text expected; do
  printf '%b' "$text" >"$dir/$file"
  if [ -n "$expected" ]; then refuses "$file's $text" "$expected"; else holds "$file's $text"; fi
  rm "$dir/$file"
done <<'CASES'
tools/gen/Picture.cpp|const double d = std::hypot(x - cx, y - cy) / r;\n|tools/gen/Picture.cpp:1: calls the C library's std::hypot, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_Hypot (engine/code/CrMath.h)
tools/gen/Picture.cpp|samples[i] = int16_t(std::sin(ph) * std::exp(-6.0 * t) * 16000);\n|tools/gen/Picture.cpp:1: calls the C library's std::sin
tools/gen/Picture.cpp|const double root = 110.0 * std::pow(2.0, k / 12.0);\n|tools/gen/Picture.cpp:1: calls the C library's std::pow, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_Pow (engine/code/CrMath.h)
tools/gen/Sound.h|inline double Wave(double t) { return std::cos(t) * 8000; }\n|tools/gen/Sound.h:1: calls the C library's std::cos
tools/gen/Picture.cpp|const double d = CrMath_Hypot(x - cx, y - cy) + CrMath_Pow(1.12, s) + std::sqrt(s);\n|
tools/gen/fuzz/Fuzz.cpp|const double d = std::sin(x);\n|
tools/other/Other.cpp|const double d = std::hypot(x, y);\n|
tools/gen/art/Shade.h|inline double Shade(double a) { return std::cos(a); }\n|tools/gen/art/Shade.h:1: calls the C library's std::cos
tools/gen/Wave.hpp|inline double Wave(double a) { return std::exp(a); }\n|tools/gen/Wave.hpp:1: calls the C library's std::exp
tests/low/test_gen.cpp|const double d = std::sin(x);\n|
CASES
# A header of another folder of the project that a generator's source
# includes is read as the generator's (and so is what it includes); the
# same header included by no generator is not.
mkdir -p "$dir/tools/shared"
printf '#pragma once\n#include "tools/shared/Tone.h"\n' >"$dir/tools/shared/Curve.h"
printf '#pragma once\ninline double Tone(double a) { return std::pow(2.0, a); }\n' >"$dir/tools/shared/Tone.h"
printf '#include "tools/shared/Curve.h"\n' >"$dir/tools/gen/Picture.cpp"
refuses "a generator's include of another tool's header" "tools/shared/Tone.h:2: calls the C library's std::pow"
printf 'int picture;\n' >"$dir/tools/gen/Picture.cpp"
holds "a header no generator includes"
rm -r "$dir/tools/shared"
# A list that names a file the project lacks stops the check.
printf '# the files\nengine/sound/ALMixer.cpp\nengine/sound/Gone.cpp\n' >"$dir/stale-list.txt"
sed "s|^pictureandsound .*|pictureandsound $dir/stale-list.txt|" "$dir/layering.txt" >"$dir/stale-layering.txt"
out=$("$check" "$dir/stale-layering.txt" 2>&1); code=$?
if [ "$code" != 2 ] || ! grep -qF "stale-list.txt:3 names engine/sound/Gone.cpp, which is no file of the project" <<<"$out"; then
  echo "a list naming a missing file was not refused (exit $code):"; echo "$out"; fail=1
fi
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
engine/low/Low.cpp|#include <vector>\n#inc\\\nlude "engine/high/High.h"\n|engine/low/Low.cpp:2: low includes engine/high/High.h of high
engine/low/Low.cpp|#include <vector>\n%:include "engine/high/High.h"\n|engine/low/Low.cpp:2: low includes engine/high/High.h of high
engine/low/Low.cpp|#include "../lo\\\nw/Low.h"\n|engine/low/Low.cpp:1: includes ../low/Low.h by a path relative to the including file
engine/low/Low.cpp|/*\n#include "engine/high/High.h"\n*/\n|
engine/low/Low.cpp|// Kept as {W} 9.\\\n131 lists it.\n|engine/low/Low.cpp:1: a comment says "{W} 9.131"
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

# The math rule over the objects (--objects) of the engine's modules, a host
# layer, the display extension (whose pointer, pasted name and bracketed
# name the text passes) and a game library, built one a source by the
# compiler given: every
# spelling above, and a call inside a system header's inline function (the
# complex numbers' polar form and abs), is an undefined symbol of its
# object, and names the source and the object; so is a bare name's pointer,
# which the text's reader passes over, and glibc's vector and finite-only
# entries. A listed file holds, its folder's others do not. A routine an
# engine object defines is the engine's for the modules standing on its
# module (high on low) and no other. A unity batch's object names the batch
# and its sources; a batch of listed files holds, and one that mixes them
# with others stops the check: its object cannot say whose call it holds.
[ -n "$cxx" ] || { echo "no compiler given for the objects' cases"; exit 1; }
mkdir -p "$dir/engine/sound" "$dir/engine/graphics"
mkdir -p "$dir/tools/gen"
mkdir -p "$dir/host/ext"
for f in engine/low/Low.cpp engine/high/High.cpp host/back/Back.cpp host/ext/Ext.cpp game/effects/Smoke.cpp \
  tools/gen/Picture.cpp; do
  printf 'int unused_%s;\n' "${f//[\/.]/_}" >"$dir/$f"
done
printf '#pragma once\n' >"$dir/engine/low/Low.h"
rm -f "$dir/engine/low/Routines.cpp" "$dir/engine/high/Routines.cpp"
# The objects' project: each module's name, folder, links (- for none) and kind.
objects_modules='low engine/low - module
high engine/high low module
sound engine/sound low module
graphics engine/graphics low module
back host/back low module
ext host/ext - module
game game high mathmodule
gen tools/gen low mathmodule'
# object FILE: the object the build makes of FILE in its module.
object() {
  case $1 in
    game/*) echo "$dir/build/game/CMakeFiles/game.dir/${1#game/}.o" ;;
    *) local folder=${1%/*}; echo "$dir/build/$folder/CMakeFiles/${folder##*/}.dir/${1##*/}.o" ;;
  esac
}
# compile SOURCE OBJECT: compiled again only when its text changed.
compile() {
  if ! cmp -s "$1" "$2.source"; then
    mkdir -p "$(dirname "$2")"
    "$cxx" -std=c++20 -O0 -w -I"$dir" -c "$1" -o "$2" >&2 || echo "FAILED: $1 did not compile" >&2
    cp "$1" "$2.source"
  fi
}
# describe_objects: a build of the objects' project, one object a source but
# for BATCH ("MODULE FILE..."): those files of MODULE compiled together, as
# the unity build compiles a batch.
describe_objects() {
  local name folder links kind f sources objects batch
  read -r -a batch <<<"${BATCH:-}"
  printf 'root %s\nnm %s\npictureandsound %s\nhostinterfaces low\n' "$dir" "$nm" "$list"
  while read -r name folder links kind; do
    sources="" objects=""
    [ "$links" = - ] && links=""
    while IFS= read -r f; do
      f=${f#"$dir"/}
      sources+="$f;"
      if [ "${batch[0]:-}" = "$name" ] && printf '%s\n' "${batch[@]:1}" | grep -qxF "$f"; then continue; fi
      objects+="$(object "$f");"
      compile "$dir/$f" "$(object "$f")"
    done < <(find "$dir/$folder" -name '*.cpp' | sort)
    if [ "${batch[0]:-}" = "$name" ]; then
      local unity="$dir/build/$folder/${name}_unity_0.cpp" o="$dir/build/$folder/CMakeFiles/$name.dir/${name}_unity_0.cpp.o"
      mkdir -p "$(dirname "$o")"
      printf '#include "%s"\n' "${batch[@]:1}" >"$unity"
      "$cxx" -std=c++20 -O0 -w -I"$dir" -c "$unity" -o "$o" >&2 || echo "FAILED: $unity did not compile" >&2
      objects+="$o;"
    fi
    printf '%s %s\nfolder %s\nlibrary \nlinks %s\nsources %s\nobjects %s\n' "$kind" "$name" "$folder" "$links" \
      "$sources" "$objects"
  done <<<"$objects_modules"
}
# objects_case WHAT EXPECTED [CODE]: the check with --objects exits CODE (1
# when EXPECTED is given, else 0) printing EXPECTED.
objects_case() {
  local want=${3:-1}
  describe_objects >"$dir/layering.txt"
  out=$("$check" --objects "$dir/layering.txt" 2>&1); code=$?
  if [ -n "$2" ]; then
    if [ "$code" != "$want" ] || ! grep -qF "$2" <<<"$out"; then echo "$1 was not refused (exit $code):"; echo "$out"; fail=1; fi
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
engine/high/High.cpp|double f(double x, double y) { return std::abs(std::complex<double>(x, y)); }|engine/high/High.cpp: its object @OBJECT@ calls the C library's cabs, which is not correctly rounded (its last bit differs by processor and by library)
engine/high/High.cpp|std::complex<float> f(std::complex<float> z) { return std::exp(z); }|engine/high/High.cpp: its object @OBJECT@ calls the C library's cexpf
engine/high/High.cpp|std::complex<double> f(std::complex<double> a, std::complex<double> b) { return a / b; }|engine/high/High.cpp: its object @OBJECT@ calls the compiler runtime's __divdc3, which is not correctly rounded (its last bit differs by processor and by library); multiply or divide the real and imaginary parts in plain arithmetic
engine/high/High.cpp|std::complex<float> f(std::complex<float> a, std::complex<float> b) { return a * b; }|engine/high/High.cpp: its object @OBJECT@ calls the compiler runtime's __mulsc3
engine/low/Low.cpp|double f(double x) { int s; return lgamma_r(x, &s) + j0(x); }|engine/low/Low.cpp: its object @OBJECT@ calls the C library's lgamma_r
engine/low/Low.cpp|extern "C" double SDL_sin(double);\ndouble (*const g)(double) = SDL_sin;\ndouble f(double x) { return g(x); }|engine/low/Low.cpp: its object @OBJECT@ calls SDL's SDL_sin, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_Sin (engine/code/CrMath.h)
engine/low/Low.cpp|extern "C" long FT_Sin(long);\nlong (*const t)(long) = FT_Sin;\nlong f(long a) { return t(a); }|engine/low/Low.cpp: its object @OBJECT@ calls FreeType's FT_Sin
engine/low/Low.cpp|extern "C" double vector_sine(double) __asm__("_ZGVbN2v_sin");\ndouble f(double x) { return vector_sine(x); }|engine/low/Low.cpp: its object @OBJECT@ calls the C library's _ZGVbN2v_sin, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_Sin (engine/code/CrMath.h)
engine/low/Low.cpp|extern "C" float finite_exp(float) __asm__("__expf_finite");\nfloat f(float x) { return finite_exp(x); }|engine/low/Low.cpp: its object @OBJECT@ calls the C library's __expf_finite, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_ExpF (engine/code/CrMath.h)
host/back/Back.cpp|double (*const f)(double, double) = hypot;\ndouble g(double x) { return f(x, x); }|host/back/Back.cpp: its object @OBJECT@ calls the C library's hypot
host/ext/Ext.cpp|double (*const f)(double) = sin;\ndouble g(double x) { return f(x); }|host/ext/Ext.cpp: its object @OBJECT@ calls the C library's sin, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_Sin (engine/code/CrMath.h)
host/ext/Ext.cpp|#define JOIN(a, b) a##b\ndouble g(double x) { return JOIN(s, in)(x) + (cos)(x); }|host/ext/Ext.cpp: its object @OBJECT@ calls the C library's sin
host/ext/Ext.cpp|#define JOIN(a, b) a##b\ndouble g(double x) { return JOIN(s, in)(x) + (cos)(x); }|host/ext/Ext.cpp: its object @OBJECT@ calls the C library's cos
game/effects/Smoke.cpp|double (*const f)(double) = sin;\ndouble g(double x) { return f(x); }|game/effects/Smoke.cpp: its object @OBJECT@ calls the C library's sin
tools/gen/Picture.cpp|double (*const f)(double) = sin;\ndouble g(double x) { return f(x); }|tools/gen/Picture.cpp: its object @OBJECT@ calls the C library's sin, which is not correctly rounded (its last bit differs by processor and by library); call CrMath_Sin (engine/code/CrMath.h)
tools/gen/Picture.cpp|double f(double a, double b) { return std::pow(a, b) + std::exp(b); }|tools/gen/Picture.cpp: its object @OBJECT@ calls the C library's pow
tools/gen/Picture.cpp|double CrMath_Sin(double);\ndouble f(double a) { return CrMath_Sin(a) + std::sqrt(a); }|
engine/sound/AudioEmitter.cpp|float (*const f)(float, float) = powf;\nfloat g(float a) { return f(a, 2.5f); }|engine/sound/AudioEmitter.cpp: its object @OBJECT@ calls the C library's powf
engine/sound/ALMixer.cpp|float f(float a) { return std::sin(a) + std::pow(a, 2.5f); }|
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
rm "$dir/engine/high/Routines.cpp"
printf 'int unused_low;\n' >"$dir/engine/low/Low.cpp"
printf 'int unused_high;\n' >"$dir/engine/high/High.cpp"
# Unity batches: one of low's two files, whose call its object holds; one of
# two listed files; one that mixes a listed file with another.
printf '#include <cmath>\ndouble (*const f)(double) = sin;\ndouble g(double x) { return f(x); }\n' >"$dir/engine/low/Other.cpp"
BATCH="low engine/low/Low.cpp engine/low/Other.cpp" objects_case "a batch of low's files" \
  "build/engine/low/low_unity_0.cpp (a batch of engine/low/Low.cpp, engine/low/Other.cpp): its object build/engine/low/CMakeFiles/low.dir/low_unity_0.cpp.o calls the C library's sin"
rm "$dir/engine/low/Other.cpp"
printf '#include <cmath>\nfloat Quad(float a) { return std::sin(a); }\n' >"$dir/engine/graphics/QuadWriters.cpp"
printf '#include <cmath>\nfloat Circle(float a) { return std::cos(a); }\n' >"$dir/engine/graphics/Primitives.cpp"
printf 'int unused_camera;\n' >"$dir/engine/graphics/Camera.cpp"
BATCH="graphics engine/graphics/QuadWriters.cpp engine/graphics/Primitives.cpp" objects_case "a batch of listed files" ""
BATCH="graphics engine/graphics/QuadWriters.cpp engine/graphics/Camera.cpp" objects_case "a batch mixing a listed file" \
  "the batch build/engine/graphics/graphics_unity_0.cpp of graphics compiles files the math rule passes over (engine/graphics/QuadWriters.cpp) with others (engine/graphics/Camera.cpp)" 2
# The build's own description names the objects of every module whose
# sources it compiles, whatever it builds: the engine's and the host's
# static libraries, the display extension that the runner loads at run time
# (whose functions give scripts their values), the game's libraries and its
# program, the generators. A module it lists without them would be read by
# its text alone.
unread=$(awk '
  function done() { if (name != "" && sources && !objects) print name " (" folder ")" }
  /^(module|mathmodule) / { done(); name = $2; folder = ""; sources = 0; objects = 0; next }
  /^folder / { folder = $2 }
  /^objects ./ { objects = 1 }
  /^sources ./ { sources = 1 }
  END { done() }' "$build_layering")
if [ -n "$unread" ]; then echo "the build's description names no objects of:"; echo "$unread"; fail=1; fi
grep -qx 'folder host/ext' "$build_layering" || { echo "the build's description names no module of host/ext"; fail=1; }
exit $fail
