#pragma once
// The simulated installation: one temporary folder, laid out on first use with the module's built resources
// and the stand-in libraries where the host would install them.
#include <QString>
#include <QTemporaryDir>
#include <memory>

class SimFolders
{
public:
    static SimFolders &instance();

    QString root();

private:
    void layOut();

    std::unique_ptr<QTemporaryDir> m_root;
};
