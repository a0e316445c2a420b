#pragma once

#include <QIcon>
#include <QLocale>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

namespace kervo {

class DataGrid;

// How a grid cell draws its value.
enum class CellKind {
    Text,      // the formatted value
    Money,     // a number with "#,###,##0.00", right-aligned
    MultiLine, // text wrapped over the row's height
    Icon,      // the icon of the value from the column's icon list, no text
    CheckBox,  // checked when the value is 1
    Progress,  // a bar for a value from 0 to 100
    Button,    // a push button with a glyph; clicks reach DataGrid::buttonClicked
    Picture,   // an image decoded from the cell's bytes
};

// What the footer shows under a column.
enum class FooterKind {
    None,
    Count,  // number of rows shown
    Sum,    // sum of the column over the rows shown
    Custom, // the text of the column's footer handler
};

// Values a custom footer handler may build its text from: counts and sums over the rows the grid
// shows (after its filter). Sums of other fields are computed on demand within one recompute.
class GridFooterValues
{
public:
    virtual ~GridFooterValues() = default;
    virtual int count() const = 0;
    // Sum of a field over the rows shown; 0 for an unknown field or no rows.
    virtual double sum(const QString &field) const = 0;
    virtual const QLocale &locale() const = 0;
    // A number as the grid shows it, for example with "#,###,##0.00".
    QString number(double value, const QString &picture) const;
};

using GridFooterHandler = std::function<QString(const GridFooterValues &)>;

// How the width rules treat a column's values.
enum class ColumnFit {
    ByType, // whole: amounts, numbers, dates, icons, check boxes, and codes (texts without
            // blanks, or half digits: barcodes, OEM numbers); descriptions share what is left
    Whole,  // every value whole
    Share,  // may end in "…" (the whole text is the cell's tooltip)
};

// One column of a grid as a screen declares it. A column shows the table field of its name; a
// column whose field the table does not have (for example a button column) shows empty cells.
// Aggregate: screens declare columns with designated initialisers.
struct GridColumn
{
    QString field;
    QString caption;              // header text; the field name when empty
    int weight = 0;               // share in the weight-based width distribution
    int width = 0;                // start width in pixels; 0: the grid's default
    bool visible = true;          // shown at start
    bool offered = true;          // listed in the column chooser
    Qt::Alignment alignment = {}; // empty: by value type (numbers right, others left)
    CellKind kind = CellKind::Text;
    bool wordWrap = false;
    bool filterable = true; // has a filter button when the grid shows them
    // Icon cells: the icon of value v is icons[v]; other values draw nothing. The texts name the
    // values in tooltips and in the filter list.
    QList<QIcon> icons;
    QStringList iconTexts;
    QSize iconSize{16, 16};
    // Button cells.
    QIcon buttonIcon;
    QString buttonText;
    // Footer.
    FooterKind footer = FooterKind::None;
    GridFooterHandler footerText; // for FooterKind::Custom
    QString footerFormat;         // number picture of a sum; empty: the field's display format
    ColumnFit fit = ColumnFit::ByType;

    QString headerText() const { return caption.isEmpty() ? field : caption; }
};

} // namespace kervo
