#pragma once
#include "hostglobal.h"
#include <QApplication>

class KOrvanOnlineCfgMgr;

// The application framework's application class; the suite's application object derives from it.
class HOST_API KOrvanApplication : public QApplication
{
    Q_OBJECT
public:
    KOrvanApplication(int &argc, char **argv);
    ~KOrvanApplication() override;

    // Null when the host has no online configuration.
    KOrvanOnlineCfgMgr *getOnlineCfgMgr() const;
};
