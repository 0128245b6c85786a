#pragma once
// The answers to the reasoning-display questions, as the manager or the status store gives them, recorded
// as lines in order: "visible <ok> <code> <has reasoning> <has other>" and "has <any reasoning> <any model>".
#include <QObject>
#include <QStringList>
#include <utility>

template <typename Source> void recordCotAnswers(Source *source, QObject *context, QStringList &seen)
{
    QObject::connect(
        source, &Source::sigCotVisible, context,
        [&seen](bool ok, const QString &code, std::pair<bool, bool> &flags) {
            seen
                << QStringLiteral("visible %1 %2 %3 %4").arg(ok).arg(code).arg(flags.first).arg(flags.second);
        },
        Qt::DirectConnection); // the flags travel by reference
    QObject::connect(source, &Source::sigHasCotFunction, context, [&seen](bool any, bool model) {
        seen << QStringLiteral("has %1 %2").arg(any).arg(model);
    });
}
