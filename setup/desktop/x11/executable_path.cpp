// The running executable, from the kernel's link /proc/self/exe.
#include "desktop/executable_path.h"

namespace desktop {

std::filesystem::path executable_path() {
    return std::filesystem::canonical("/proc/self/exe");
}

}  // namespace desktop
