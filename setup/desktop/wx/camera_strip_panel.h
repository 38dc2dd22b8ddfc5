#pragma once
// The camera strip: a picture of the timeline, one coloured band per cut with its camera
// number on it and its timecode under it.
#include <wx/window.h>

#include "desktop/dialogs.h"

namespace desktop::wxui {

class CameraStripPanel final : public wxWindow {
public:
    /// Draws `strip`, which must outlive the panel.
    CameraStripPanel(wxWindow* parent, const CameraStrip& strip);

private:
    void paint();
    const CameraStrip& strip_;
};

/// The colour of a camera's bands: ten clearly distinct colours, then hues spread around the
/// colour wheel.
wxColour camera_colour(int camera);

}  // namespace desktop::wxui
