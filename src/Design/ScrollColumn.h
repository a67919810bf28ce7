#pragma once

class QVBoxLayout;
class QWidget;

// A page's content as one column in a borderless scroll area without visible bars, filling `page`:
// the pages scroll with the wheel and keep the backdrop behind them.
namespace ScrollColumn {

// The column's layout: no margins but the given bottom one, and the given spacing.
[[nodiscard]] QVBoxLayout* fill(QWidget* page, int bottomMargin, int spacing);

} // namespace ScrollColumn
