#pragma once
// The rehearsal record file (record_line.h has the line format), written through at once so that
// a test or a person reading the file while the editor runs sees every event that has arrived.
#include <windows.h>

#include <string>
#include <string_view>

namespace rehearsal {

class RecordFile {
public:
    /// Creates or empties the file at the UTF-16 `path`; an empty path records nothing.
    explicit RecordFile(const std::wstring& path);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    /// Whether the file could be opened (always true without a path).
    bool ok() const { return ok_; }

    /// Writes the record line of `event` at the current time through to the file.
    void write(std::string_view event);

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    bool ok_ = true;
};

}  // namespace rehearsal
