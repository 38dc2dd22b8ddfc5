#pragma once
// The rehearsal record: one line per event, written through at once so that a test or a person
// reading the file while the editor runs sees every event that has arrived.
//
// Line format, fields separated by one blank, the first field the milliseconds since start:
//   <ms> ready mode=<single|dual> pid=<process id>
//   <ms> key <down|up> <name> vk=0x<hex> ctrl=<0|1>     name as in key_name: F5, NUMPAD3, V, CONTROL
//   <ms> click <control>                                control: Button1, Button2, CtsGuiClass.Halview,
//                                                       Static1, ListBox1 or main
//   <ms> mode <single|dual>                             the mode menu item was chosen
//   <ms> goto <HH:MM:SS:FF>                             a timecode typed after F5 and confirmed by Enter
//   <ms> cut <HH:MM:SS:FF> cam <n>                      Ctrl with keypad digit n at the cursor
//   <ms> sync                                           every earlier input has been recorded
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

    /// Writes "<ms> <event>\n" through to the file.
    void write(std::string_view event);

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    bool ok_ = true;
    ULONGLONG started_ = GetTickCount64();
};

}  // namespace rehearsal
