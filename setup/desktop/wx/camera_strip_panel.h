#pragma once
// The camera strip: a picture of the timeline, one coloured band per cut with its camera
// number on it where it fits and its timecode under it; hovering a band names its camera and
// timecode, so that a narrow one can be read too.
#include <wx/window.h>

#include "desktop/dialogs.h"

namespace desktop::wxui {

class CameraStripPanel final : public wxWindow {
public:
    /// Draws `strip`, which must outlive the panel.
    CameraStripPanel(wxWindow* parent, const CameraStrip& strip);

private:
    void paint();
    // The band under `x` (client coordinates), or nullptr.
    const StripBand* band_at(int x) const;
    void show_hover(int x);
    const CameraStrip& strip_;
    const StripBand* hovered_ = nullptr;
};

/// The colour of a camera wherever the prompt paints it (desktop::camera_colour, as a wxColour).
wxColour camera_colour(int camera);

}  // namespace desktop::wxui
