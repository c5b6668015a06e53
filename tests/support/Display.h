#pragma once

#include <cstdlib>

namespace qdtest
{
// Whether the run has a real X display. Headless runs are pointed at a display that never
// exists (see TestMain.cpp) and marked with QD_HEADLESS, so DISPLAY alone does not tell.
inline bool hasDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0 && std::getenv ("QD_HEADLESS") == nullptr;
}
} // namespace qdtest
