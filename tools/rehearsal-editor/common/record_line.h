#pragma once
// The record's line format, the same for both rehearsal editors: one line per thing the editor
// received, fields separated by one blank.
//
//     TIME start mode=single|dual title=TITLE     the editor is up and shows its window
//     TIME key KEYSYM down|up ctrl=0|1            a key event reached the window
//     TIME click NAME                             the left button went down on a control
//     TIME goto TIMECODE                          F5, keypad digits, Enter moved the position
//     TIME cut TIMECODE CAMERA                    Ctrl+keypad digit switched the camera there
//     TIME focus in|out                           the window gained or lost the keyboard focus (X11)
//     TIME mode single|dual                       the viewer-mode menu item was chosen (Win32)
//     TIME properties open                        the editor opened a window of its own (Win32)
//     TIME sync                                   every earlier input has been recorded (Win32)
//     TIME quit                                   the editor was closed or terminated
//
// TIME is seconds since 1970-01-01 UTC with six decimals. KEYSYM is the X keysym name of the key
// without modifiers ("F5", "v", "Return", "Control_L"); keypad digit keys are named by their
// digit keysym ("KP_4") whatever the NumLock state, and the Win32 editor names its virtual keys
// the same way (keysym_of_virtual_key). ctrl is the Control state when the event happened, before
// it (so a Control_L press shows ctrl=0 and its release ctrl=1). NAME is the control's name
// ("Button1", "Button2", "CtsGuiClass.Halview"), or "main" for the editor's window outside its
// controls. A click is the press of the left (primary) button, also the second press of a double
// click; its release and the other buttons are not recorded (button_events).
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "key_interpreter.h"

namespace rehearsal {

/// "TIME event", without a line end.
std::string record_line(std::chrono::system_clock::time_point when, std::string_view event);

/// "start mode=single|dual title=TITLE".
std::string start_event(bool single_mode, std::string_view title);

/// "click NAME".
std::string click_event(std::string_view control);

/// The pointer buttons as both editors tell them apart: the left (primary) one and any other.
enum class PointerButton { left, other };

/// What one pointer button event on `control` makes of the record: the "click" line for a press of
/// the left button, nothing for a release or another button.
std::vector<std::string> button_events(PointerButton button, bool down, std::string_view control);

/// What one key event makes of the record, in order: its "key" line, then for a press the "goto"
/// and "cut" lines of what `keys` made of it.
std::vector<std::string> key_events(KeyInterpreter& keys, std::string_view keysym, bool down, bool ctrl);

/// The X keysym name of Windows virtual key `vk`; `extended` is the extended-key flag of the key
/// message, which tells the right Control and Alt keys and the keypad's Enter from the others.
/// Keys without a keysym here are named "VK_" and two hex digits ("VK_BA").
std::string keysym_of_virtual_key(unsigned vk, bool extended);

}  // namespace rehearsal
