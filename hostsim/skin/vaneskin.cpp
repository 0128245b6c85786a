/*
 * Base skin without a theme: currentTheme() gives null unless a subclass overrides it.
 */
#include "host/uikit/vaneskin.h"

VaneSkin::VaneSkin(QObject *parent) : QObject(parent) {}
VaneSkin::~VaneSkin() = default;

HostTheme *VaneSkin::currentTheme() const
{
    return nullptr;
}
