// The camera strip, drawn with a wxDC.
#include "camera_strip_panel.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "desktop/camera_colours.h"
#include "wx_support.h"

namespace desktop::wxui {
namespace {

// Pixel sizes: the band row is 30 high, and a 4-pixel margin lies around the strip and between the
// bands and the labels.
constexpr int band_height = 30;
constexpr int margin = 4;

}  // namespace

wxColour camera_colour(int camera) {
    const Rgb rgb = desktop::camera_colour(camera);
    return {rgb.red, rgb.green, rgb.blue};
}

// Every band's x comes from x_of at the current width, so a resize moves everything; hence the
// full repaint on resize and the paint background style that leaves all clearing to paint().
CameraStripPanel::CameraStripPanel(wxWindow* parent, const CameraStrip& strip)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE), strip_(strip) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The least height holds the frame, two label rows and the margins; with a 16-pixel character
    // height that is 4 + 30 + 32 + 12 = 78.
    SetMinSize(wxSize(560, margin + band_height + 2 * GetCharHeight() + 3 * margin));
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { paint(); });
    // Skip lets the motion event go on to any other handler after the hover is updated.
    Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
        show_hover(event.GetX());
        event.Skip();
    });
}

namespace {

// Where a position of the strip's scale lies in a panel `width` pixels wide.
int x_of(const CameraStrip& strip, int width, std::int64_t position) {
    // Maps a timeline position linearly onto the inner width: with begin 0, end 1000 and a panel
    // 208 wide, inner is 200 and position 250 lands at 4 + 50 = 54. Positions outside begin..end
    // clamp to the edges, and an empty span counts as 1 so nothing divides by zero.
    const int left = margin, inner = std::max(1, width - 2 * margin);
    const double span = static_cast<double>(std::max<std::int64_t>(1, strip.end - strip.begin));
    const double share = static_cast<double>(position - strip.begin) / span;
    return left + static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * inner));
}

}  // namespace

const StripBand* CameraStripPanel::band_at(int x) const {
    const int width = GetClientSize().x;
    for (const StripBand& band : strip_.bands) {
        // Each band is at least one pixel wide, as draw_bands draws it, so what is hovered matches
        // what is seen; the range is half-open, so a shared edge belongs to the later band.
        const int x0 = x_of(strip_, width, band.start), x1 = std::max(x_of(strip_, width, band.end), x0 + 1);
        if (x >= x0 && x < x1) return &band;
    }
    return nullptr;
}

void CameraStripPanel::show_hover(int x) {
    const StripBand* band = band_at(x);
    // Only a change of band touches the tool tip, so motion within one band leaves it alone.
    if (band == hovered_) return;
    hovered_ = band;
    if (!band) {
        UnsetToolTip();
        return;
    }
    SetToolTip(wxString::Format("%d", band->camera) + "  " + wx_text(band->label));
}

namespace {

// Each camera's band in its colour, with its number where it fits, in a frame.
void draw_bands(wxDC& dc, const CameraStrip& strip, wxSize size, const wxColour& text_colour) {
    const int left = margin, width = std::max(1, size.x - 2 * margin);
    dc.SetPen(wxPen(text_colour));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // The frame lies one pixel outside the bands on every side, so no band covers it.
    dc.DrawRectangle(left - 1, margin - 1, width + 2, band_height + 2);
    for (const StripBand& band : strip.bands) {
        const int x0 = x_of(strip, size.x, band.start), x1 = std::max(x_of(strip, size.x, band.end), x0 + 1);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(camera_colour(band.camera)));
        dc.DrawRectangle(x0, margin, x1 - x0, band_height);
        dc.SetPen(wxPen(text_colour));
        // A tick at each band's start, reaching half a margin below the band, marks the cut.
        dc.DrawLine(x0, margin, x0, margin + band_height + margin / 2);

        // The number where it fits; a narrower band is named by hovering it and by the legend.
        const wxString number = wxString::Format("%d", band.camera);
        const wxSize extent = dc.GetTextExtent(number);
        // The number needs its width plus 4 pixels; it is black on a light camera colour and white
        // on a dark one.
        if (extent.x + 4 <= x1 - x0) {
            dc.SetTextForeground(is_light(desktop::camera_colour(band.camera)) ? *wxBLACK : *wxWHITE);
            dc.DrawText(number, x0 + (x1 - x0 - extent.x) / 2, margin + (band_height - extent.y) / 2);
        }
    }
}

// Labels go on two rows. The first cut's timecode and the end's are always drawn; the others
// fill in where they do not overlap one already drawn on their row.
void draw_labels(wxDC& dc, const CameraStrip& strip, wxSize size, int row_height,
                 const wxColour& text_colour) {
    const int left = margin, width = std::max(1, size.x - 2 * margin);
    const int label_top = margin + band_height + margin;
    // Each row's drawn labels as pixel spans; a new label fits a row only if it stays 6 pixels
    // clear of every span already there.
    std::vector<std::pair<int, int>> taken[2];
    const auto fits = [&](int r, int x, int w) {
        for (const auto& [from, to] : taken[r])
            if (x < to + 6 && x + w + 6 > from) return false;
        return true;
    };
    const auto draw_label = [&](const std::string& text, int x, int r) {
        const wxString label = wx_text(text);
        dc.SetTextForeground(text_colour);
        dc.DrawText(label, x, label_top + r * row_height);
        taken[r].emplace_back(x, x + dc.GetTextExtent(label).x);
    };
    const auto place = [&](const std::string& text, int x) {
        const int w = dc.GetTextExtent(wx_text(text)).x;
        // A label that would run past the right edge is pulled left to end inside the strip, but
        // never past the left margin.
        x = std::clamp(x, left, std::max(left, left + width - w));
        // The first row is tried, then the second; a label that fits neither is not drawn.
        for (int r = 0; r < 2; ++r)
            if (fits(r, x, w)) return draw_label(text, x, r);
    };
    // The first cut's label and the end label are drawn before all others, so they always appear
    // and the rest give way to them; the end label drops to the second row only when it overlaps
    // the first.
    if (!strip.bands.empty() && !strip.bands.front().label.empty())
        draw_label(strip.bands.front().label, left, 0);
    if (!strip.end_label.empty()) {
        const int w = dc.GetTextExtent(wx_text(strip.end_label)).x;
        const int x = std::max(left, left + width - w);
        draw_label(strip.end_label, x, fits(0, x, w) ? 0 : 1);
    }
    for (std::size_t i = 1; i < strip.bands.size(); ++i)
        if (!strip.bands[i].label.empty())
            place(strip.bands[i].label, x_of(strip, size.x, strip.bands[i].start));
}

}  // namespace

void CameraStripPanel::paint() {
    // The buffered DC, together with the paint background style, clears the whole client area in
    // the window colour and redraws it on each paint.
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    dc.SetFont(GetFont());
    const wxColour text_colour = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    draw_bands(dc, strip_, GetClientSize(), text_colour);
    draw_labels(dc, strip_, GetClientSize(), GetCharHeight(), text_colour);
}

}  // namespace desktop::wxui
