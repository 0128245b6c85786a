// The simulated registry: writes are only recorded.
#include "host/hostsettings.h"
#include "hostsim/control/registry.h"
#include "hostsim/simresetlist.h"

namespace
{
// Built on first use, so it is ready whenever the first write or reset comes.
QList<hostsim::RegistryWrite> &writes()
{
    static QList<hostsim::RegistryWrite> list;
    return list;
}
const SimResetList::Entry joined([] { writes().clear(); });
} // namespace

bool corvo::settings::setValue(int scope, const QString &key, const QString &name, const QVariant &value)
{
    // Kept in call order; a repeated write to the same name adds another record.
    writes().append({scope, key, name, value});
    return true;
}

QList<hostsim::RegistryWrite> hostsim::registryWrites()
{
    return writes();
}
