#pragma once
// Lifts a widget's native window above all others once and gives it the focus, without leaving it on top.
class QWidget;

void bringToFront(QWidget *widget);
