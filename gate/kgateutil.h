#pragma once
// Small helpers of the gate and its dialogs: request ids, the skin test and the dialogs' two reports.
#include <QString>

namespace KGateUtil
{
// 32 upper-case hexadecimal digits of a new random UUID.
QString createRequestId();
// Whether the cloud-skin module's current theme is dark; false when any part of it is missing.
bool isDarkSkin();
void reportAccessShow(const QString &openPosition);
void reportAccessClick(const QString &item, const QString &resultCode, const QString &openPosition);
} // namespace KGateUtil
