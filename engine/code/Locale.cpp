// The user's locale object.
#include "engine/code/Locale.h"

#include <langinfo.h>

#include <cstring>

namespace {

locale_t MakeUserLocale() {
    locale_t made = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    if (made == static_cast<locale_t>(nullptr)) made = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (made == static_cast<locale_t>(nullptr)) made = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // Script texts are UTF-8: a user default whose characters are not (the
    // plain "C" of an unset environment) would map only ASCII letters, so its
    // character classes come from C.UTF-8; dates keep the user's forms.
    if (made != static_cast<locale_t>(nullptr) && std::strcmp(nl_langinfo_l(CODESET, made), "UTF-8") != 0) {
        if (locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", made); utf8 != static_cast<locale_t>(nullptr))
            made = utf8;
    }
    return made;
}

}  // namespace

locale_t Locale_User() {
    // Made once; the static's initialisation is thread-safe.
    static const locale_t user = MakeUserLocale();
    return user;
}
