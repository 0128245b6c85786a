#pragma once
// Page texts that a byte-order-mark guess or a decoder would change: each must reach the add-in as written.
#include <QList>
#include <QString>
#include <utility>

inline QList<std::pair<const char *, QString>> pageTexts()
{
    return {
        {"leading U+FEFF", QChar(0xFEFF) + QStringLiteral("ab")},
        {"leading U+FFFE", QChar(0xFFFE) + QStringLiteral("ab")},
        {"lone surrogate", QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")},
        {"non-BMP character", QString::fromUcs4(U"a\U0001F600b")},
    };
}
