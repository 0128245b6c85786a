#pragma once
// The application's top-level widgets of one kind: the dialogs and toasts a test or the demo looks for.
#include <QApplication>
#include <QPointer>
#include <QWidget>

// Of type T and, when className is given, of that class: the add-in's own classes, loaded through QLibrary,
// can only be named.
template <typename T = QWidget> QList<T *> topLevels(const char *className = nullptr)
{
    QList<T *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(widget); t && (!className || widget->inherits(className)))
            found.append(t);
    }
    return found;
}

template <typename T = QWidget> QList<T *> visibleTopLevels(const char *className = nullptr)
{
    QList<T *> found;
    for (T *t : topLevels<T>(className)) {
        if (t->isVisible())
            found.append(t);
    }
    return found;
}

template <typename T> QList<QPointer<T>> guarded(const QList<T *> &widgets)
{
    QList<QPointer<T>> out;
    for (T *widget : widgets)
        out.append(widget);
    return out;
}

// Held guarded while they go: deleting a dialog deletes its shadow window, another top-level widget.
template <typename... T> void deleteTopLevels()
{
    QList<QPointer<QWidget>> doomed;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if ((qobject_cast<T *>(widget) || ...))
            doomed.append(widget);
    }
    for (const QPointer<QWidget> &widget : doomed)
        delete widget.data();
}
