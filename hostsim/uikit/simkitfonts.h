#pragma once
// The simulated UI kit's fonts: a small fallback font for the CJK punctuation and full-width forms that the
// module's texts carry, which a plain Debian machine has no font for. Installed once the application exists.
#include <QString>

class SimKitFonts
{
public:
    static void install();
};
