// The user's locale as a locale object for the calls that need it (case
// mapping, date texts), so the process locale stays "C": switching it would
// change number printing on every other thread while the call runs.
#pragma once

#include <locale.h>

// The user's default locale (from the environment), made on first use and
// kept for the life of the process; "C.UTF-8" when the environment names
// none that is installed, and the plain "C" locale when even that is missing.
// Its character classes are always those of a UTF-8 locale where one is
// installed: a default that is not UTF-8 takes C.UTF-8's.
// Never null; shared and never freed by callers.
locale_t Locale_User();
