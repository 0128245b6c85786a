#pragma once
#include "hostglobal.h"
#include <QString>

// Free functions of the host's runtime libraries.
namespace ambrel
{
HOST_API bool isSupported(unsigned int capability);
namespace pluginconfig
{
HOST_API QString getPluginPath(const QString &moduleName, const QString &subPath);
}
} // namespace ambrel

namespace corvo
{
HOST_API QString appName();
HOST_API QString getLibFileName(const QString &baseName);
namespace features
{
HOST_API bool support(const QString &feature);
}
namespace dirs
{
HOST_API QString resources(const QString &moduleName, const void *addressInModule);
HOST_API QString frameworks();
HOST_API QString officeInstallRoot();
} // namespace dirs
namespace info
{
HOST_API QString version();
}
namespace product
{
HOST_API QString distribNumber();
}
namespace i18n
{
// The UI language; format 1 is "zh_CN" style, the flag asks for the language actually shown.
HOST_API QString language(int format, bool displayed);
} // namespace i18n
} // namespace corvo

// The capability bit of the intranet edition.
constexpr unsigned int kHostIntranetEdition = 0x40000;
