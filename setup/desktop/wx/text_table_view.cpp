// A TextTable shown as a virtual report list.
#include "text_table_view.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <algorithm>

#include "camera_strip_panel.h"
#include "wx_support.h"

namespace desktop::wxui {
namespace {

// Column widths come from the rows near the top: measuring every row of a long table would
// cost more than it shows.
constexpr std::size_t measured_rows = 400;
constexpr int widest_column = 480;

}  // namespace

TextTableView::TextTableView(wxWindow* parent, const TextTable& table, bool single_choice)
    : wxListCtrl(
          parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
          wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES | (single_choice ? wxLC_SINGLE_SEL : 0)),
      table_(table) {
    const int padding = 2 * GetCharWidth() + 8;
    int swatch_room = 0;
    if (!table.swatches.empty()) {
        const int side = std::max(8, GetCharHeight() - 2);
        swatches_ = std::make_unique<wxImageList>(side, side, false);
        for (int camera : table.swatches) {
            if (swatch_of_camera_.count(camera) != 0) continue;
            wxBitmap swatch;
            swatch.Create(side, side);
            {
                wxMemoryDC dc(swatch);
                dc.SetBackground(wxBrush(camera_colour(camera)));
                dc.Clear();
                dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)));
                dc.SetBrush(*wxTRANSPARENT_BRUSH);
                dc.DrawRectangle(0, 0, side, side);
            }
            swatch_of_camera_[camera] = swatches_->Add(swatch);
        }
        SetImageList(swatches_.get(), wxIMAGE_LIST_SMALL);
        swatch_room = side + 8;
    }
    for (std::size_t c = 0; c < table.headings.size(); ++c) {
        const wxString heading = wx_text(table.headings[c]);
        int width = GetTextExtent(heading).x + padding;
        for (std::size_t r = 0; r < std::min(table.rows.size(), measured_rows); ++r)
            if (c < table.rows[r].size())
                width = std::max(width, GetTextExtent(wx_text(table.rows[r][c])).x + padding);
        if (c == 0) width += swatch_room;
        InsertColumn(static_cast<long>(c), heading, wxLIST_FORMAT_LEFT, std::min(width, widest_column));
    }
    SetItemCount(static_cast<long>(table.rows.size()));
}

int TextTableView::height_for_rows(std::size_t rows) const {
    const int line = GetCharHeight() + 8;
    return static_cast<int>(std::min<std::size_t>(rows, 10'000)) * line + line + 8;
}

int TextTableView::total_width() const {
    int width = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) + 8;
    for (int c = 0; c < GetColumnCount(); ++c) width += GetColumnWidth(c);
    return width;
}

wxString TextTableView::OnGetItemText(long item, long column) const {
    const auto& row = table_.rows.at(static_cast<std::size_t>(item));
    const auto c = static_cast<std::size_t>(column);
    return c < row.size() ? wx_text(row[c]) : wxString();
}

int TextTableView::OnGetItemImage(long item) const {
    const auto row = static_cast<std::size_t>(item);
    if (row >= table_.swatches.size()) return -1;
    const auto found = swatch_of_camera_.find(table_.swatches[row]);
    return found == swatch_of_camera_.end() ? -1 : found->second;
}

}  // namespace desktop::wxui
