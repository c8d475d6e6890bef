// The user's locale object.
#include "engine/code/Locale.h"

namespace {

locale_t MakeUserLocale() {
    locale_t made = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    if (made == static_cast<locale_t>(nullptr)) made = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (made == static_cast<locale_t>(nullptr)) made = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return made;
}

}  // namespace

locale_t Locale_User() {
    // Made once; the static's initialisation is thread-safe.
    static const locale_t user = MakeUserLocale();
    return user;
}
