// The camera strip, drawn with a wxDC.
#include "camera_strip_panel.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>

#include "wx_support.h"

namespace desktop::wxui {
namespace {

constexpr int band_height = 30;
constexpr int margin = 4;

}  // namespace

wxColour camera_colour(int camera) {
    static const unsigned char palette[][3] = {
        {0x4E, 0x79, 0xA7}, {0xF2, 0x8E, 0x2B}, {0xE1, 0x57, 0x59}, {0x76, 0xB7, 0xB2}, {0x59, 0xA1, 0x4F},
        {0xED, 0xC9, 0x48}, {0xB0, 0x7A, 0xA1}, {0xFF, 0x9D, 0xA7}, {0x9C, 0x75, 0x5F}, {0xBA, 0xB0, 0xAC}};
    constexpr int listed = static_cast<int>(std::size(palette));
    if (camera >= 1 && camera <= listed) {
        const auto& rgb = palette[camera - 1];
        return {rgb[0], rgb[1], rgb[2]};
    }
    // The golden angle keeps neighbouring cameras' hues far apart.
    const double hue = std::fmod(std::abs(camera) * 0.618033988749895, 1.0);
    const wxImage::RGBValue rgb = wxImage::HSVtoRGB(wxImage::HSVValue(hue, 0.55, 0.85));
    return {rgb.red, rgb.green, rgb.blue};
}

CameraStripPanel::CameraStripPanel(wxWindow* parent, const CameraStrip& strip)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE), strip_(strip) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(wxSize(560, margin + band_height + 2 * GetCharHeight() + 3 * margin));
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { paint(); });
}

void CameraStripPanel::paint() {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    dc.SetFont(GetFont());
    const wxSize size = GetClientSize();
    const int left = margin, width = std::max(1, size.x - 2 * margin);
    const double span = static_cast<double>(std::max<std::int64_t>(1, strip_.end - strip_.begin));
    const auto x_of = [&](std::int64_t position) {
        const double share = static_cast<double>(position - strip_.begin) / span;
        return left + static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * width));
    };

    const wxColour text_colour = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    dc.SetPen(wxPen(text_colour));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(left - 1, margin - 1, width + 2, band_height + 2);

    // Labels go on two rows, alternately, and a label that would overlap the one before on its
    // row is left out: the bands still show every cut.
    int row_end[2] = {-1000000, -1000000};
    int row = 0;
    const int label_top = margin + band_height + margin;
    for (const StripBand& band : strip_.bands) {
        const int x0 = x_of(band.start), x1 = std::max(x_of(band.end), x0 + 1);
        const wxColour colour = camera_colour(band.camera);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(colour));
        dc.DrawRectangle(x0, margin, x1 - x0, band_height);
        dc.SetPen(wxPen(text_colour));
        dc.DrawLine(x0, margin, x0, margin + band_height + margin / 2);

        const wxString number = wxString::Format("%d", band.camera);
        const wxSize extent = dc.GetTextExtent(number);
        if (extent.x + 4 <= x1 - x0) {
            const bool light = colour.GetLuminance() > 0.55;
            dc.SetTextForeground(light ? *wxBLACK : *wxWHITE);
            dc.DrawText(number, x0 + (x1 - x0 - extent.x) / 2, margin + (band_height - extent.y) / 2);
        }

        if (band.label.empty()) continue;
        const wxString label = wx_text(band.label);
        const int label_width = dc.GetTextExtent(label).x;
        const int x = std::min(x0, left + width - label_width);
        int chosen = -1;
        for (int attempt = 0; attempt < 2 && chosen < 0; ++attempt) {
            const int r = (row + attempt) % 2;
            if (x > row_end[r] + 6) chosen = r;
        }
        if (chosen < 0) continue;
        dc.SetTextForeground(text_colour);
        dc.DrawText(label, x, label_top + chosen * GetCharHeight());
        row_end[chosen] = x + label_width;
        row = chosen + 1;
    }
    if (!strip_.end_label.empty()) {
        const wxString label = wx_text(strip_.end_label);
        const int label_width = dc.GetTextExtent(label).x;
        const int x = left + width - label_width;
        for (int r = 0; r < 2; ++r)
            if (x > row_end[r] + 6) {
                dc.SetTextForeground(text_colour);
                dc.DrawText(label, x, label_top + r * GetCharHeight());
                break;
            }
    }
}

}  // namespace desktop::wxui
