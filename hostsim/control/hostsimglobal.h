/*
 * Keeps marked functions exported even when a library hides symbols by default.
 */
#pragma once
#define HOSTSIM_API __attribute__((visibility("default")))
