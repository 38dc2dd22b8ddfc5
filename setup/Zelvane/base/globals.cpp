// The process-wide values.
#include "globals.h"

namespace zelvane {

bool FROZEN = false;
bool DEBUG = false;
std::filesystem::path LOCALE_FOLDER = "_translations";

}  // namespace zelvane
