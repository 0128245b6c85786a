/*
 * Maps Windows module handles onto dlopen handles: an HMODULE here is what dlopen returns, and
 * GetProcAddress passes it straight to dlsym. The two lookups use RTLD_NOLOAD and find only
 * modules already in the process; LoadLibraryA is the one that may load.
 */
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

BOOL GetModuleHandleExA(DWORD flags, const char *moduleName, HMODULE *module)
{
    if (module)
        *module = nullptr;
    if (!module || !moduleName ||
        ((flags & GET_MODULE_HANDLE_EX_FLAG_PIN) && (flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT)))
        return 0;
    const char *path = moduleName;
    if (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
        Dl_info info{};
        if (!dladdr(moduleName, &info) || !info.dli_fname)
            return 0;
        // dladdr gives no handle, so the file name it reports for the object holding the address
        // is reopened below.
        path = info.dli_fname;
    }
    // With NOLOAD, NODELETE is applied to the module already loaded, which then outlives the
    // dlclose below.
    const int mode = RTLD_LAZY | RTLD_NOLOAD | ((flags & GET_MODULE_HANDLE_EX_FLAG_PIN) ? RTLD_NODELETE : 0);
    void *handle = dlopen(path, mode);
    if (!handle)
        return 0;
    // A pinned module no longer counts references; an unchanged count gives back the one just taken.
    if (flags & (GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT))
        dlclose(handle);
    *module = handle;
    return 1;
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
