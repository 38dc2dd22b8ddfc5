// The FCPXML reader from bytes: the streaming scan, the cut check and the preparation prompt
// (answered by a scripted dialog). Whatever the bytes, the reader either refuses them with its own
// errors or gives a cut list whose every cut has a keypad camera and a well-formed timecode, and a
// prompt that names the first and the last cut.
#include <regex>
#include <string>

#include "Zelvane/base/messages.h"
#include "Zelvane/fcpxml/fcpxml_reader.h"
#include "Zelvane/fcpxml/fcpxml_scan.h"
#include "Zelvane/run/project_prompt.h"
#include "fuzz_support.h"
#include "support/fake_desktop.h"
#include "text/text_format.h"

namespace {

// The catalogue's texts with their placeholders, laid out plainly.
std::string plain_lookup(std::string_view key, const std::source_location&) {
    if (key == "Please open EDIUS. Create project")
        return "hint=%(project_settings)s\n%(track_assign)s\nstart=%(timecode_start)s";
    if (key == "TIMELINE_DETAILS")
        return "%(timeline)s %(frame_rate)s %(timecode_format)s %(cut_count)s %(first_cut)s..%(last_cut)s "
               "%(cameras)s %(not_transferred)s";
    return std::string(key);
}

const std::regex timecode("[0-9]{2,}:[0-5][0-9]:[0-5][0-9]:[0-9]{2,}");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    static const bool bound = (zelvane::bind_message_lookup(plain_lookup), true);
    (void)bound;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    zelvane::MulticamReading reading;
    try {
        reading = zelvane::read_multicam(zelvane::scan_fcpxml_bytes(bytes));
    } catch (const zelvane::XmlRefused& refused) {
        fuzz::check(refused.what()[0] != '\0', "a refusal without a reason");
        return 0;
    } catch (const zelvane::UnusableFile& unusable) {
        fuzz::check(!unusable.text.empty(), "an unusable file without a text");
        return 0;
    }

    fuzz::check(!reading.cuts.empty(), "a reading without cuts");
    fuzz::check(reading.cuts.size() == reading.cut_records.size(), "cuts and records differ in number");
    fuzz::check(reading.prompt.cut_count == reading.cuts.size(), "the prompt counts other cuts");
    fuzz::check(reading.frame.num > 0 && reading.frame.den > 0, "a frame duration that is not positive");
    for (const zelvane::Cut& cut : reading.cuts) {
        fuzz::check(cut.camera >= 1 && cut.camera <= 9, "a camera the keypad cannot switch");
        fuzz::check(std::regex_match(cut.tc(), timecode), "a cut's timecode is not HH:MM:SS:FF");
        fuzz::check(cut.seconds() >= 0, "a negative cut time");
    }
    fuzz::check(std::regex_match(reading.prompt.timecode_start, timecode), "a start that is not HH:MM:SS:FF");
    for (const zelvane::AngleLine& line : reading.prompt.angles)
        fuzz::check(line.camera >= 1, "an angle line without a camera");

    fakes::ScriptedDialogs dialogs;
    fakes::Protocol protocol;
    fakes::FakeEditor editor(protocol);
    std::string text;
    try {
        zelvane::preparation_prompt(dialogs, editor, reading.prompt);
        fuzz::check(dialogs.shown.size() == 1, "the prompt was not shown once");
        text = dialogs.shown[0].box.text;
    } catch (const text::FormatError&) {
        // A format name or angle with "%(" in it stays a value; only the catalogue text can fail.
        fuzz::check(false, "the prompt's own text failed to fill");
    }
    const bool drop = zelvane::drops_frames(reading.frame.nominal_rate(), reading.timecode_format);
    fuzz::check(text.find(zelvane::shown_timecode(reading.prompt.first_cut, drop) + ".." +
                          zelvane::shown_timecode(reading.prompt.last_cut, drop)) != std::string::npos,
                "the prompt does not name the first and the last cut");
    return 0;
}
