// A locale that writes and reads numbers with a decimal comma, for this
// thread while the scope lives, as a library or an embedding program may set
// one: number texts must not follow it. Installed() is false on a machine
// without one (the tests then skip).
#pragma once

#include <clocale>

#include <locale.h>

namespace commalocale {

class Scope {
public:
    Scope() : locale_(newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr))) {
        if (Installed()) previous_ = uselocale(locale_);
    }
    ~Scope() {
        if (!Installed()) return;
        uselocale(previous_);
        freelocale(locale_);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    bool Installed() const { return locale_ != static_cast<locale_t>(nullptr); }

private:
    locale_t locale_;
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

}  // namespace commalocale
