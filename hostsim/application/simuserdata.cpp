// The user's data home and the feature values: the simulated host's per-user data.
#include "host/hostfunctions.h"
#include "hostsim/control/application.h"
#include "hostsim/control/folders.h"
#include "hostsim/simresetlist.h"
#include <QMap>

namespace
{
struct UserData {
    QString home; // empty: the default below the root
    QMap<QString, QVariantMap> featureValues;
};
UserData &userData()
{
    static UserData data;
    return data;
}
const SimResetList::Entry joined([] { userData() = UserData(); });
} // namespace

QString corvo::dirs::bratheHome()
{
    return hostsim::homeDir();
}

QVariantMap corvo::features::value(const QString &feature)
{
    return userData().featureValues.value(feature);
}

namespace hostsim
{

QString homeDir()
{
    return userData().home.isEmpty() ? rootDir() + QStringLiteral("/home") : userData().home;
}

void setHomeDir(const QString &path)
{
    userData().home = path;
}

void setFeatureValue(const QString &feature, const QVariantMap &value)
{
    if (value.isEmpty())
        userData().featureValues.remove(feature);
    else
        userData().featureValues.insert(feature, value);
}

} // namespace hostsim
