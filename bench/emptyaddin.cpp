// An add-in that does nothing but build one object at load: the floor of what loading a Qt add-in costs,
// for the library-load case to compare with. Built as the add-in is.
#include <QObject>

namespace
{
QObject s_object;
}

extern "C" __attribute__((visibility("default"))) QObject *getSartoEntryObject()
{
    return &s_object;
}
