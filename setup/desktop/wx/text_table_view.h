#pragma once
// A TextTable shown as a report list that reads its cells on demand, so that long tables cost
// no more than the rows on screen.
#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include <map>
#include <memory>

#include "desktop/dialogs.h"

namespace desktop::wxui {

class TextTableView final : public wxListCtrl {
public:
    /// Shows `table`, which must outlive the view. `single_choice` lets exactly one row be selected.
    /// A table with swatches shows each row's camera colour before its first cell.
    TextTableView(wxWindow* parent, const TextTable& table, bool single_choice);

    /// The height that shows the header and `rows` rows without scrolling.
    int height_for_rows(std::size_t rows) const;
    /// The width of all columns together, with room for a vertical scroll bar.
    int total_width() const;

private:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;
    const TextTable& table_;
    std::unique_ptr<wxImageList> swatches_;
    std::map<int, int> swatch_of_camera_;  ///< camera → its swatch in swatches_
};

}  // namespace desktop::wxui
