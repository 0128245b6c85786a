#pragma once
// Meta-type declarations of the cloud-kit structs that travel in variants and queued invocations. Every
// library that puts them there includes this one header, so the names stay the same everywhere.
#include "nimbekapi_types.h"
#include "tarnipc_types.h"
#include <QMetaType>

Q_DECLARE_METATYPE(nimbekapi::NimbekApiResult)
Q_DECLARE_METATYPE(zel::tarn::TarnIpcArg)
