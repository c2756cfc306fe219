/*
 * Shows a list-view control of the dialog model as a Qt table that mirrors each snapshot and hands
 * the user's actions back as input. MakeListView builds a ListViewView, whose ReportTable posts
 * presses, check toggles and double clicks. Header and scroll-bar signals post column clicks,
 * widths, order and scroll position. Apply rewrites styles, heights, columns and rows from a
 * ControlSnapshot, and sets applying_ for its whole run so that the resize, move and scroll
 * signals Qt raises while rewriting are not posted back as if the user had caused them.
 */
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>

#include "platform/ui/qt/ControlView.h"

namespace pdv {
namespace {

// Left needs no case of its own: it falls through to the shared return, left and vertically
// centred.
Qt::Alignment AlignmentOf(ColumnAlign align) {
    switch (align) {
        case ColumnAlign::Right: return Qt::AlignRight | Qt::AlignVCenter;
        case ColumnAlign::Center: return Qt::AlignCenter;
        case ColumnAlign::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// A report-style list: the table shows rows, columns, checks, selection and colours as the model
// has them. Clicks, checks, header clicks, column drags and scrolling are posted to the model;
// the table selects and checks nothing by itself.
class ReportTable : public QTableWidget {
  public:
    // Set by ListViewView to forward to its Post; it is called without a check, so it must be set
    // before any mouse event reaches the table.
    std::function<void(UserInput)> post;
    // Copied from the snapshot's check-box style by Apply; without it no press is tested against a
    // check box.
    bool checkBoxes = false;

  protected:
    // A press on a check box posts CheckRow with the opposite of the state the cell now shows, and
    // the box stays as it is until the model answers. Any other press posts Click with whether
    // Ctrl was held. Below the last row, row is -1 and is posted as it is. The base class is never
    // called, so Qt neither selects nor starts a drag.
    void mousePressEvent(QMouseEvent* event) override {
        setFocus(Qt::MouseFocusReason);
        const QPoint at = event->position().toPoint();
        const int row = rowAt(at.y());
        if (row >= 0 && checkBoxes && OnCheckBox(row, at)) {
            const bool checked = item(row, 0) && item(row, 0)->checkState() == Qt::Checked;
            post(Input(InputKind::CheckRow, row, 0, !checked));
            return;
        }
        post(Input(InputKind::Click, row, 0, (event->modifiers() & Qt::ControlModifier) != 0));
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        post(Input(InputKind::DoubleClick, rowAt(event->position().toPoint().y())));
    }
    // Empty overrides keep Qt from drag-selecting or finishing a click by itself.
    void mouseMoveEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}

  private:
    // The check box sits at the left of the first column's cell.
    bool OnCheckBox(int row, const QPoint& at) const {
        // With an indicator width of 13 and a focus margin of 2, the box is 13 + 4 + 2 = 19 pixels
        // wide, so a press from cell.left() up to cell.left() + 18 hits it.
        const QRect cell = visualRect(model()->index(row, 0));
        const int box = style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                        2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 2;
        return at.x() >= cell.left() && at.x() < cell.left() + box;
    }
};

class ListViewView : public ControlView {
  public:
    ListViewView(Hwnd hwnd, int id, QWidget* parent) : ControlView(hwnd, id) {
        table_.setParent(parent);
        table_.post = [this](UserInput input) { Post(std::move(input)); };
        // NoSelection stops clicks and keys from changing the selection in Qt; the only selection
        // changes are ApplyRow's direct selectionModel calls.
        table_.setSelectionMode(QAbstractItemView::NoSelection);
        table_.setEditTriggers(QAbstractItemView::NoEditTriggers);
        table_.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        table_.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        table_.setWordWrap(false);
        table_.setCornerButtonEnabled(false);
        table_.verticalHeader()->hide();
        // Keyboard focus comes from a click or from the model, never from Qt's own tab chain.
        table_.setFocusPolicy(Qt::ClickFocus);
        QHeaderView* header = table_.horizontalHeader();
        header->setHighlightSections(false);
        header->setSectionResizeMode(QHeaderView::Interactive);
        header->setStretchLastSection(false);
        header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // A minimum of 0 lets a column the model sizes to 0 stay at 0 instead of growing to Qt's
        // minimum.
        header->setMinimumSectionSize(0);
        QObject::connect(header, &QHeaderView::sectionClicked, [this](int column) {
            Post(Input(InputKind::ColumnClick, column));
        });
        // Widths set by ApplyColumns arrive while applying_ is set and are dropped. The column
        // click above is not gated, because Apply never clicks a header.
        QObject::connect(header, &QHeaderView::sectionResized, [this](int column, int, int width) {
            if (!applying_) Post(Input(InputKind::ColumnWidth, column, width));
        });
        // Posts the whole visual order: order[visual] is the logical column shown at that place.
        // Dragging column 2 to the front of three columns posts {2, 0, 1}.
        QObject::connect(header, &QHeaderView::sectionMoved, [this] {
            if (applying_) return;
            std::vector<int> order;
            for (int visual = 0; visual < table_.columnCount(); ++visual)
                order.push_back(table_.horizontalHeader()->logicalIndex(visual));
            UserInput moved = Input(InputKind::ColumnOrder);
            moved.items = std::move(order);
            Post(std::move(moved));
        });
        // With ScrollPerItem the scroll bar's value is a row index, so the top visible row is
        // posted.
        QObject::connect(table_.verticalScrollBar(), &QScrollBar::valueChanged, [this](int top) {
            if (!applying_) Post(Input(InputKind::Scroll, top));
        });
    }
    QWidget* Widget() override { return &table_; }

    void Apply(const ControlSnapshot& s) override {
        applying_ = true;
        // The blocker keeps selection signals quiet until Apply returns, while ApplyRow selects
        // and deselects.
        const QSignalBlocker quiet(table_.selectionModel());
        table_.checkBoxes = s.extended & lvstyle::kCheckBoxes;
        table_.setShowGrid(s.extended & lvstyle::kGridLines);
        table_.setSelectionBehavior((s.extended & lvstyle::kFullRowSelect)
                                        ? QAbstractItemView::SelectRows
                                        : QAbstractItemView::SelectItems);
        table_.horizontalHeader()->setSectionsMovable(s.extended & lvstyle::kHeaderDragDrop);
        table_.horizontalHeader()->setVisible(!(s.style & cstyle::kNoHeader));
        // Row and header heights as the model counts them, so pages and scrolling agree.
        const int charHeight = table_.fontMetrics().ascent() + table_.fontMetrics().descent();
        table_.verticalHeader()->setMinimumSectionSize(1);
        table_.verticalHeader()->setDefaultSectionSize(charHeight + 4);
        table_.horizontalHeader()->setFixedHeight(charHeight + 8);
        ApplyColumns(s);
        // A row in range means the snapshot carries only that one row, and it is read from
        // rows.front(), so rows must not be empty then. Otherwise rows is the whole list, and the
        // row count follows it, which drops any extra rows.
        if (s.row >= 0 && s.row < table_.rowCount()) {
            ApplyRow(s.row, s.rows.front(), s);
        } else {
            table_.setRowCount(static_cast<int>(s.rows.size()));
            for (int r = 0; r < static_cast<int>(s.rows.size()); ++r)
                ApplyRow(r, s.rows[static_cast<std::size_t>(r)], s);
        }
        // Set after the rows exist, so the scroll bar's range already covers the index; Qt clamps
        // a value outside the range.
        table_.verticalScrollBar()->setValue(s.topIndex);
        applying_ = false;
    }

  private:
    void ApplyColumns(const ControlSnapshot& s) {
        const int count = static_cast<int>(s.columns.size());
        table_.setColumnCount(count);
        QHeaderView* header = table_.horizontalHeader();
        for (int c = 0; c < count; ++c) {
            const auto& column = s.columns[static_cast<std::size_t>(c)];
            auto* title = new QTableWidgetItem(ToQString(column.text));
            title->setTextAlignment(AlignmentOf(column.align));
            table_.setHorizontalHeaderItem(c, title);
            table_.setColumnWidth(c, column.width);
        }
        // Moves the logical column named for each place into it. With order {2, 0, 1}, column 2
        // moves from place 2 to place 0, after which column 0 is already at place 1. Entries past
        // the column count are ignored.
        for (int visual = 0; visual < static_cast<int>(s.order.size()) && visual < count; ++visual) {
            const int from = header->visualIndex(s.order[static_cast<std::size_t>(visual)]);
            if (from != visual) header->moveSection(from, visual);
        }
    }

    void ApplyRow(int r, const ListView::Row& row, const ControlSnapshot& s) {
        const std::uint32_t c = row.colour;
        // Red is in the low byte, green in the next and blue in the third, so 0x0000FF gives (255,
        // 0, 0).
        const QColor colour(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                            static_cast<int>((c >> 16) & 0xFF));
        for (int col = 0; col < table_.columnCount(); ++col) {
            QTableWidgetItem* cell = table_.item(r, col);
            if (!cell) {
                cell = new QTableWidgetItem;
                // Cells are made once and reused. Their flags leave out editable and
                // user-checkable, so Qt never edits a text or toggles a box itself.
                cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                table_.setItem(r, col, cell);
            }
            const auto index = static_cast<std::size_t>(col);
            // A row with fewer texts than columns leaves the remaining cells blank.
            cell->setText(index < row.texts.size() ? ToQString(row.texts[index]) : QString());
            cell->setTextAlignment(AlignmentOf(s.columns[index].align));
            cell->setForeground(colour);
            if (col == 0 && table_.checkBoxes) {
                cell->setCheckState((row.state & lvis::kChecked) ? Qt::Checked : Qt::Unchecked);
            } else {
                // Clearing the role removes a box that Qt would otherwise still draw for a cell
                // that once had a check state.
                cell->setData(Qt::CheckStateRole, QVariant());
            }
        }
        const QModelIndex first = table_.model()->index(r, 0);
        // Without full-row selection only the first cell shows the selection, as in a report list.
        QItemSelectionModel::SelectionFlags flags = (row.state & lvis::kSelected)
                                                        ? QItemSelectionModel::Select
                                                        : QItemSelectionModel::Deselect;
        if (s.extended & lvstyle::kFullRowSelect) flags |= QItemSelectionModel::Rows;
        table_.selectionModel()->select(first, flags);
        if (row.state & lvis::kFocused)
            table_.selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    }

    ReportTable table_;
    bool applying_ = false;
};

}  // namespace

// Only s.id is read here; the table stays empty until Apply is called.
std::unique_ptr<ControlView> MakeListView(const ControlSnapshot& s, Hwnd hwnd, QWidget* parent) {
    return std::make_unique<ListViewView>(hwnd, s.id, parent);
}

}  // namespace pdv
