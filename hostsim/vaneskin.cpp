#include "../host/vaneskin.h"

VaneSkin::VaneSkin(QObject *parent) : QObject(parent) {}
VaneSkin::~VaneSkin() = default;
