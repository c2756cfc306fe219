#include "platform/sys/Locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>

namespace pdv {

int TelephoneCountryCode() {
    // Ask the user's locale without changing the process's own.
    const locale_t locale = newlocale(LC_TELEPHONE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return 1;
    const char* prefix = nl_langinfo_l(_NL_TELEPHONE_INT_PREFIX, locale);
    const int code = prefix && *prefix ? std::atoi(prefix) : 0;
    freelocale(locale);
    return code > 0 ? code : 1;
}

}  // namespace pdv
