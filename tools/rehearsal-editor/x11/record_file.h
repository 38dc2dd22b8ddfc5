#pragma once
// The record file: one line per thing the editor received, flushed at once, so that a test or a
// person reading it while the editor runs sees everything that has arrived.
//
// Format, one line each, fields separated by one blank:
//
//     TIME start mode=single|dual title=TITLE     the editor is up and shows its window
//     TIME key KEYSYM down|up ctrl=0|1            a key event reached the window
//     TIME click NAME                             a pointer click on a control
//     TIME goto TIMECODE                          F5, keypad digits, Enter moved the position
//     TIME cut TIMECODE CAMERA                    Ctrl+keypad digit switched the camera there
//     TIME quit                                   the editor was closed or terminated
//
// TIME is seconds since 1970-01-01 UTC with six decimals. KEYSYM is the X keysym name of the key
// without modifiers ("F5", "v", "Return", "Control_L"); keypad digit keys are named by their
// digit keysym ("KP_4") whatever the NumLock state. ctrl is the Control state when the event
// happened (so a Control_L press shows ctrl=0 and its release ctrl=1). NAME is the control's name
// under the X11 control convention ("Button1", "Button2", "CtsGuiClass.Halview").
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

    /// Writes "TIME " + `line` and flushes.
    void write(const std::string& line);

private:
    std::FILE* file_ = nullptr;
};

}  // namespace rehearsal
