#pragma once
// The record file: one line per thing the editor received (record_line.h has the format),
// flushed at once, so that a test or a person reading it while the editor runs sees everything that
// has arrived.
#include <cstdio>
#include <string>

namespace rehearsal {

/// The record file, truncated when opened.
class RecordFile {
public:
    /// Opens `path` for writing; throws std::runtime_error when it cannot.
    explicit RecordFile(const std::string& path);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    /// Writes the record line of `event` at the current time and flushes.
    void write(const std::string& event);

private:
    std::FILE* file_ = nullptr;
};

}  // namespace rehearsal
