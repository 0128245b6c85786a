#pragma once
// Symbols the host's libraries hand to add-ins: always visible, whatever the add-in's own visibility.
#define HOST_API __attribute__((visibility("default")))
