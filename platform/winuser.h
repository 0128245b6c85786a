#pragma once
// The few Windows window functions the gate calls, with their Windows names and meaning, over the
// application's top-level widgets. A handle is a top-level widget's winId(); the native class name is the
// widget's dynamic property "winClassName". The search covers this process only.
#include <cstdint>

struct HWND__;
using HWND = HWND__ *;
using BOOL = int;
using UINT = unsigned int;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define HWND_TOPMOST (reinterpret_cast<HWND>(std::intptr_t(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(std::intptr_t(-2)))
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr int SW_SHOW = 5;

// The first top-level window, shown or hidden, whose class equals className ignoring ASCII case and, when
// windowName is given, whose title equals it; null when there is none.
HWND FindWindowA(const char *className, const char *windowName);
// Only the z-order change without moving or sizing is supported: HWND_TOPMOST raises the window once,
// HWND_NOTOPMOST leaves it as it is (nothing stays on top here). FALSE for a stale handle or other flags.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// SW_SHOW shows and activates the window; the result is whether it was visible before. FALSE for a stale
// handle or another command, which then does nothing.
BOOL ShowWindow(HWND window, int command);
