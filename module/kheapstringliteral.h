#pragma once
// Included first in every source of the module (a forced include): QStringLiteral makes a heap copy. The
// host may unload the module at any time, and a literal string's text lives in the module's read-only data;
// a copy the host or a kit keeps (an account client id as a key, a method name, a report field) would point
// into unmapped memory afterwards. Qt 5.15 dropped QT_NO_UNICODE_LITERAL, which used to do this.
#include <QtCore/qstring.h>

#undef QStringLiteral
#define QStringLiteral(str) QString::fromUtf8("" str "", sizeof(str) - 1)
