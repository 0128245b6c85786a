#pragma once
// What the user sees of a module dialog: the host window dimmed, the dialog's shadow windows and the dialog
// centred above it, and optionally a toast below the dialog.
#include <QPixmap>

class QWidget;

QPixmap composeOverHost(QWidget *backdrop, QWidget *dialog, QWidget *toast = nullptr);
