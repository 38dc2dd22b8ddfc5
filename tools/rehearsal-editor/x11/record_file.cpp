#include "record_file.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace rehearsal {

RecordFile::RecordFile(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {
    if (!file_)
        throw std::runtime_error("cannot write the record file " + path + ": " + std::strerror(errno));
}

RecordFile::~RecordFile() {
    std::fclose(file_);
}

void RecordFile::write(const std::string& line) {
    using namespace std::chrono;
    auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    std::fprintf(file_, "%lld.%06lld %s\n", static_cast<long long>(micros / 1000000),
                 static_cast<long long>(micros % 1000000), line.c_str());
    std::fflush(file_);
}

}  // namespace rehearsal
