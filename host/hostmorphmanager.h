#pragma once
// A host object the agreement dialog makes and deletes; what it does for the dialog is the host's.
#include "hostglobal.h"
#include <QObject>

class HOST_API HostMorphManager : public QObject
{
    Q_OBJECT
public:
    explicit HostMorphManager(QObject *parent = nullptr);
    ~HostMorphManager() override;
};
