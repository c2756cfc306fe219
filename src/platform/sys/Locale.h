#pragma once

namespace pdv {

// The international telephone prefix of the user's locale (LC_TELEPHONE), which stands for the
// country code of the desktop's regional settings; 1 when the locale does not say.
int TelephoneCountryCode();

}  // namespace pdv
