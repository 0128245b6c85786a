#pragma once
// The few Windows module functions the module calls, with their Windows names and meaning, over dlopen.
using HMODULE = void *;
using FARPROC = void (*)();

// A handle of a module already loaded into the process, or null; never loads.
HMODULE GetModuleHandleA(const char *moduleName);
// Loads a module (kept loaded), or null.
HMODULE LoadLibraryA(const char *fileName);
FARPROC GetProcAddress(HMODULE module, const char *procName);
