// The X11 editor's record file, flushed on every line.
#include "record_file.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "record_line.h"

namespace rehearsal {

// The "w" mode truncates any earlier record; when opening fails, the exception carries fopen's
// errno text, so the destructor never sees a null file_.
RecordFile::RecordFile(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {
    if (!file_)
        throw std::runtime_error("cannot write the record file " + path + ": " + std::strerror(errno));
}

RecordFile::~RecordFile() {
    std::fclose(file_);
}

// Flushing after each line lets a reader polling the file see every event as soon as it is
// written.
void RecordFile::write(const std::string& event) {
    std::fprintf(file_, "%s\n", record_line(std::chrono::system_clock::now(), event).c_str());
    std::fflush(file_);
}

}  // namespace rehearsal
