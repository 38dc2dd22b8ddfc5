// The process-wide values.
#include "globals.h"

namespace zelvane {

std::optional<std::string> LANGUAGE;
bool FROZEN = false;
std::filesystem::path WORKINGDIR;
bool ROOT = false;
bool DEBUG = false;
std::filesystem::path LOCALE_FOLDER = "_translations";

}  // namespace zelvane
