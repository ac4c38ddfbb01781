/*
 * Keeps one pointer for the whole process; install() must precede current(), and the display must
 * outlive its use.
 */
#include "Display.h"

#include <stdexcept>

namespace norvix::platform::display {

namespace {
const Display* installed = nullptr;
}

const Display& current() {
    if (installed == nullptr)
        throw std::logic_error("no display is installed to measure documents on");
    return *installed;
}

void install(const Display* display) {
    installed = display;
}

} // namespace norvix::platform::display
