#include "FontConfiguration.h"

#include <fontconfig/fontconfig.h>

namespace FontConfiguration {

std::jthread loadInBackground()
{
    // fontconfig makes its one configuration safely when two threads ask at once; Qt's font
    // database asks for the same one.
    return std::jthread([] { FcInit(); });
}

} // namespace FontConfiguration
