#pragma once
// The few Windows module functions the module calls, with their Windows names and meaning, over dlopen.
using HMODULE = void *;
using FARPROC = void (*)();
using BOOL = int;
using DWORD = unsigned int;

constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_PIN = 0x1;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x2;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x4;

// A handle of a module already loaded into the process, or null; never loads.
HMODULE GetModuleHandleA(const char *moduleName);
// The module by name or, with FROM_ADDRESS, the one holding an address (moduleName is then that address).
// PIN keeps the module loaded until the process ends, whatever unloads it later; otherwise a reference is
// added unless UNCHANGED_REFCOUNT. Answers nonzero on success.
BOOL GetModuleHandleExA(DWORD flags, const char *moduleName, HMODULE *module);
// Loads a module (kept loaded), or null.
HMODULE LoadLibraryA(const char *fileName);
FARPROC GetProcAddress(HMODULE module, const char *procName);
