#pragma once

#include <cstdlib>

namespace qdtest
{
// Whether a real X display was given to this test run. A headless run gets a display name that
// never exists (see TestMain.cpp), which does not count.
inline bool haveDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0 && std::getenv ("QD_FAKE_DISPLAY") == nullptr;
}
} // namespace qdtest
