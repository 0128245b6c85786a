#include "winapi.h"
#include <dlfcn.h>

HMODULE GetModuleHandleA(const char *moduleName)
{
    if (!moduleName)
        return nullptr;
    void *handle = dlopen(moduleName, RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle); // drop the reference RTLD_NOLOAD added; the module stays as it was
    return handle;
}

HMODULE LoadLibraryA(const char *fileName)
{
    return fileName ? dlopen(fileName, RTLD_LAZY | RTLD_LOCAL) : nullptr;
}

FARPROC GetProcAddress(HMODULE module, const char *procName)
{
    if (!module || !procName)
        return nullptr;
    return reinterpret_cast<FARPROC>(dlsym(module, procName));
}
