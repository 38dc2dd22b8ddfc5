#pragma once
// The transfer object: one multicam transfer from the recorder's FCPXML file into EDIUS. Its
// members are defined in the rooms of their stages (docs/architecture.md maps the files): the
// construction and the error box in transfer_object.cpp, get_source_folder and parse_fcpxml in
// run/, the editor and the keying in transfer/, the time values in time_values.cpp.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Zelvane/timeline/attribute_record.h"
#include "Zelvane/timeline/cut.h"
#include "Zelvane/timeline/layout.h"
#include "desktop/desktop.h"
#include "resume_record.h"
#include "text/error.h"
#include "zv_version.h"

namespace zelvane {

/// The program's exit statuses.
namespace exit_status {
inline constexpr int done = 0;                 ///< finished, or cancelled by the user
inline constexpr int editor_not_found = 1;     ///< EDIUS not running, or with higher rights
inline constexpr int menu_path_rejected = 2;   ///< the viewer-mode menu path was refused
inline constexpr int menu_item_not_found = 3;  ///< the viewer-mode menu item cannot be read
inline constexpr int no_fcpxml = 4;            ///< the chosen folder holds no .fcpxml file
inline constexpr int unusable_fcpxml = 5;      ///< the multicam file cannot be used
inline constexpr int transfer_failed = 6;  ///< the keying stage failed: it stopped, no log, log not opened
inline constexpr int startup_failed = 7;   ///< start-up failed, a failure no stage reported, or a
                                           ///< catalogue text that does not fit before the keying
inline constexpr int export_failed = 8;    ///< the cut list files could not be written, or their folder
                                           ///< not opened
}  // namespace exit_status

/// The editor window did not take the keyboard focus, so no further key may be sent.
struct FocusLost : Failure {
    using Failure::Failure;
};

/// Angle name → camera number (1 for the first angle).
using AngleNumbers = std::map<std::string, int>;

/// What the reading stage hands on: the cuts to key, the layout, and what the user chose in the
/// preparation prompt.
struct Preparation {
    std::filesystem::path file;  ///< the FCPXML file read
    std::vector<Cut> cuts;       ///< every cut of the timeline, in timeline order
    std::size_t first = 0;       ///< the index of the first cut to key
    bool export_only = false;    ///< the user chose to export the cut list without keying
    int shift = 0;               ///< the frames every cut was shifted by
    TimelineLayout layout;       ///< the timeline's layout, its cuts shifted as `cuts` are
    /// What the keying's resume record names (the file, the timeline, the shift); nullopt for none.
    std::optional<ResumeRecord> resume;
};

/// Writes the cut list files of `now` beside the log (in `log_folder`, when a log was written) and
/// gives the finish dialog's line about them.
using ExportsWriter = std::function<std::string(std::chrono::system_clock::time_point now,
                                                const std::optional<std::filesystem::path>& log_folder)>;

class RunFolders;

class EDIUS_SHOGUN {
public:
    // The program's published interface: the fields and operations the transfer object is known
    // by. The stages fill the fields for inspection and hand their results on as values, never
    // reading these back, so there is one path from the file to the keys.
    explicit EDIUS_SHOGUN(desktop::Desktop desktop, double delay_tc = 0.02, double delay_mc = 0.1);

    std::optional<std::filesystem::path> source_folder;  ///< folder that holds the FCPXML file
    double delay_tc;                                     ///< pause after a timecode digit or half a V, s
    double delay_mc;                                     ///< pause after F5, F8, Enter, camera key, s
    std::atomic<bool> stopp{false};                      ///< the user pressed Esc
    std::optional<long long> num;                        ///< frame duration numerator
    std::optional<long long> den;                        ///< frame duration denominator
    std::optional<std::vector<AttributeRecord>> mc_clip_list;  ///< the cut records, in file order
    std::optional<AngleNumbers> mc_angle_dict;                 ///< camera number of every angle
    std::optional<desktop::WindowHandle> canopusedius;         ///< the editor's main window

    // Stages, called by run() once each, in this order; each returns what the next one needs.
    /// The folder the user chose.
    std::filesystem::path get_source_folder();
    /// The checked cuts of the folder's multicam file and the user's answer, once the user has
    /// prepared the project.
    Preparation parse_fcpxml(const std::filesystem::path& folder);
    /// The editor's main window, its viewer control clicked.
    desktop::WindowHandle EDIUS_get_app();
    /// Keys `cuts` from index `first` on into `window`, then writes the log of the cuts this call
    /// sent and shows the finish dialog.
    void EDIUS_send_tc_list(const std::vector<Cut>& cuts, desktop::WindowHandle window,
                            std::size_t first = 0);

    /// Prints `text`, then shows it in an OK box titled _("Error") with the error icon.
    void message_box_error(const std::string& text);
    /// Gives `window` the focus and confirms that it has it; throws FocusLost if not.
    void EDIUS_set_focus(desktop::WindowHandle window);
    /// Types the timecode text on the keypad of `window`: F5, each digit, Enter, each with the focus
    /// confirmed; calls `after_first_key` (if any) right after F5 is handed over, within its pause.
    /// Enter's pause has run out when it returns.
    void EDIUS_jump_to_tc(desktop::WindowHandle window, const std::string& tc,
                          const std::function<void()>& after_first_key = {});

    /// Keypad key spec of each digit 0..9 ("{VK_NUMPAD0}".."{VK_NUMPAD9}"), for timecode
    /// digits and camera numbers alike; other numbers have no entry.
    static const std::map<int, std::string> keydict;

    // Time values.
    /// Seconds of a rational time value ("7205/25s" gives 288.2).
    static double _get_float(std::string_view text);
    /// Stores the numerator and denominator of a rational time value in num and den.
    void _num_denum_pars(std::string_view text);
    /// Timecode text HH:MM:SS:FF of `seconds` (≥ 0) at `framerate`, frames carried into seconds.
    static std::string _timecode(double seconds, double framerate);
    /// _timecode(frames ÷ framerate, framerate).
    static std::string frames_to_timecode(std::optional<double> frames, double framerate);
    /// value ÷ framerate, or 0 for an absent value.
    static double _seconds(std::optional<double> value, double framerate);

    /// The format hint ('1080p 25') of the first format record's name; "" when it has none.
    static std::string EDIUS_get_timeline_hints(const std::vector<AttributeRecord>& list_);
    // The end of the published interface.

    // The program's own ways in, beside the published interface.
    /// Keys the preparation's cuts from its first on, keeps its resume record beside the log as
    /// the cuts go, and has `exports` (if any) write the cut list files beside the log, of the
    /// log's second.
    void EDIUS_send_tc_list(const Preparation& preparation, desktop::WindowHandle window,
                            const ExportsWriter& exports = {});

    /// The folders the run's files (the log, the resume record, the exports) go to, opened at the
    /// first call and kept for the run.
    std::shared_ptr<const RunFolders> run_folders();

private:
    /// Shows why the multicam file `shown` cannot be used, for the failure being handled, and
    /// ends the run with its status.
    [[noreturn]] void refuse_file(const std::string& shown);

    /// The keying behind both EDIUS_send_tc_list (one KeyingRun); with `exports`, the cut list
    /// files beside the log. `drop_frame` shows the timecodes with ";" before the frames in the
    /// progress and the dialogs.
    void send_cuts(const std::vector<Cut>& cuts, const ExportsWriter& exports, desktop::WindowHandle window,
                   std::size_t first, std::optional<ResumeRecord> resume, bool drop_frame = false);

    desktop::Desktop desktop_;
    std::shared_ptr<const RunFolders> run_folders_;
};

/// The process-wide slot through which the key listener reaches the running transfer.
extern std::atomic<EDIUS_SHOGUN*> _edius_tc;

/// The key listener's callback: Esc sets stopp on the object in _edius_tc.
void on_press(desktop::PressedKey key);

/// The run: debug notice, the transfer object, the Esc listener and the four stages.
/// Throws QuietStop with the exit status; a failure no stage reported is shown and ends it with
/// startup_failed.
void run(desktop::Desktop desktop);

}  // namespace zelvane
