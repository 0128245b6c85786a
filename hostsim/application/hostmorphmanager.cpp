/*
 * Gives the morph manager interface its out-of-line constructor and destructor.
 */
#include "host/hostmorphmanager.h"

HostMorphManager::HostMorphManager(QObject *parent) : QObject(parent) {}

HostMorphManager::~HostMorphManager() = default;
