/*
 * Replays one parsed script input on a Qt window the way a person would, mostly as QTest mouse and
 * key events sent to the control widget found by id. When the input names no control, the focused
 * widget is used instead, and failing that the window. List inputs click table cells at computed
 * points, combo items are clicked through the opened popup, and spins press the widget's two
 * tool-button children. It returns false when the widget found cannot take the input. The sync
 * callback lets a multi-click input wait for the dialog's thread between clicks.
 */
#include "QtPerson.h"

#include <QApplication>
#include <QClipboard>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>

namespace pdv::test {
namespace {

// Maps the virtual keys the scripts use to Qt keys; any other key gives Key_unknown, which makes
// the Key input fail.
Qt::Key QtKeyOf(int virtualKey) {
    switch (virtualKey) {
        case vk::kBack: return Qt::Key_Backspace;
        case vk::kTab: return Qt::Key_Tab;
        case vk::kReturn: return Qt::Key_Return;
        case vk::kEscape: return Qt::Key_Escape;
        case vk::kEnd: return Qt::Key_End;
        case vk::kHome: return Qt::Key_Home;
        case vk::kLeft: return Qt::Key_Left;
        case vk::kUp: return Qt::Key_Up;
        case vk::kRight: return Qt::Key_Right;
        case vk::kDown: return Qt::Key_Down;
        case vk::kDelete: return Qt::Key_Delete;
        case vk::kDecimal: return Qt::Key_Period;
        case vk::kF1: return Qt::Key_F1;
        default: return Qt::Key_unknown;
    }
}

// Returns the point at the middle of the row's last column, in viewport coordinates.
QPoint CellCentre(QTableWidget& table, int row) {
    // The last column's centre: clear of the check box in the first one.
    return table.visualRect(table.model()->index(row, table.columnCount() - 1)).center();
}

// A negative item clicks near the bottom-left of the viewport, 4 px from the left edge and 2 px
// above the bottom. Otherwise the row's cell is clicked, with Ctrl held when input.on is set. Both
// paths return true.
bool ClickList(QTableWidget& table, const UserInput& input, bool twice) {
    if (input.item < 0) {
        const QPoint below(4, table.viewport()->height() - 2);
        twice ? QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, below)
              : QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, below);
        return true;
    }
    const Qt::KeyboardModifiers modifiers = input.on ? Qt::ControlModifier : Qt::NoModifier;
    twice ? QTest::mouseDClick(table.viewport(), Qt::LeftButton, modifiers, CellCentre(table, input.item))
          : QTest::mouseClick(table.viewport(), Qt::LeftButton, modifiers, CellCentre(table, input.item));
    return true;
}

// Each backspace character becomes a Backspace key press; every other character is typed on its
// own.
void TypeText(QWidget* target, const std::string& text) {
    for (const QChar c : QString::fromStdString(text)) {
        if (c == u'\b') {
            QTest::keyClick(target, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(target, QString(c));
        }
    }
}

}  // namespace

bool PerformWithQt(QtWindow& window, const UserInput& input, const std::function<void()>& sync) {
    // A control of 0 means the focused widget, and if no widget has focus the window itself gets
    // the input.
    QWidget* widget = input.control ? window.ControlWidget(input.control) : QApplication::focusWidget();
    if (!widget) widget = &window;
    auto* table = dynamic_cast<QTableWidget*>(widget);
    switch (input.kind) {
        case InputKind::Click: {
            if (table) return ClickList(*table, input, false);
            if (widget->inherits("QAbstractButton")) {
                QTest::mouseClick(widget, Qt::LeftButton);
                return true;
            }
            // A field of four parts: the click lands in the part asked for.
            const int quarter = widget->width() / 4;
            // The width is split into four parts: at a width of 120 the quarter is 30, so item 2
            // clicks at x = 75. A negative item clicks the left edge and an item above 3 clicks
            // the last pixel.
            const int x = input.item < 0   ? 0
                          : input.item > 3 ? widget->width() - 1
                                           : input.item * quarter + quarter / 2;
            QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(x, widget->height() / 2));
            return true;
        }
        case InputKind::DoubleClick:
            if (table) return ClickList(*table, input, true);
            QTest::mouseDClick(widget, Qt::LeftButton);
            return true;
        case InputKind::Type: TypeText(widget, input.text); return true;
        case InputKind::Paste:
            // Puts the text on the system clipboard, replacing what was there, and then sends
            // Ctrl+V to the widget.
            QApplication::clipboard()->setText(QString::fromStdString(input.text));
            QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
            return true;
        case InputKind::Key: {
            const Qt::Key key = QtKeyOf(input.value);
            if (key == Qt::Key_unknown) return false;
            // The decimal key is sent as a period with the keypad modifier.
            QTest::keyClick(widget, key, input.value == vk::kDecimal ? Qt::KeypadModifier : Qt::NoModifier);
            return true;
        }
        case InputKind::Focus: widget->setFocus(Qt::MouseFocusReason); return true;
        case InputKind::CheckRow: {
            if (!table) return false;
            QTableWidgetItem* cell = table->item(input.item, 0);
            if (!cell) return false;
            // Already in the wanted state: no click is made, and the input still counts as done.
            if ((cell->checkState() == Qt::Checked) == input.on) return true;
            const QRect first = table->visualRect(table->model()->index(input.item, 0));
            // Clicks half an indicator width plus 2 px into the first column, on its vertical
            // centre; with a 13 px indicator that is 8 px from the column's left edge.
            const int box = table->style()->pixelMetric(QStyle::PM_IndicatorWidth);
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                              QPoint(first.left() + box / 2 + 2, first.center().y()));
            return true;
        }
        case InputKind::SelectRows: {
            // The last row alone first, then the others added with Ctrl, back to the first,
            // which ends with the focus.
            if (!table || input.items.empty()) return false;
            // Walks the rows backwards: for rows {1, 3, 5} it clicks 5 alone, then 3 and 1 with
            // Ctrl, syncing after each click.
            for (auto row = input.items.rbegin(); row != input.items.rend(); ++row) {
                const bool first = row == input.items.rbegin();
                QTest::mouseClick(table->viewport(), Qt::LeftButton,
                                  first ? Qt::NoModifier : Qt::ControlModifier, CellCentre(*table, *row));
                sync();
            }
            return true;
        }
        case InputKind::SelectItem: {
            // Opens the list and clicks the item.
            auto* combo = dynamic_cast<QComboBox*>(widget);
            // An index outside the combo's items is rejected before the popup is opened.
            if (!combo || input.item < 0 || input.item >= combo->count()) return false;
            combo->showPopup();
            QAbstractItemView* list = combo->view();
            const QRect item = list->visualRect(list->model()->index(input.item, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
            return true;
        }
        case InputKind::Spin: {
            const auto arrows = widget->findChildren<QToolButton*>();
            // Needs exactly two tool-button children: a positive value presses the first, a
            // negative value the second, and 0 is rejected.
            if (arrows.size() != 2 || input.value == 0) return false;
            QTest::mouseClick(arrows[input.value > 0 ? 0 : 1], Qt::LeftButton);
            return true;
        }
        case InputKind::ColumnClick: {
            if (!table) return false;
            QHeaderView* header = table->horizontalHeader();
            // Clicks the middle of the header section, with the x position taken in the header
            // viewport's coordinates.
            const int x = header->sectionViewportPosition(input.item) + header->sectionSize(input.item) / 2;
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
            return true;
        }
        case InputKind::ColumnWidth:
            if (!table) return false;
            // The width is set directly on the header section instead of by dragging its edge.
            table->horizontalHeader()->resizeSection(input.item, input.value);
            return true;
        case InputKind::Scroll:
            if (!table) return false;
            // The item number is used as the vertical scroll bar's new value.
            table->verticalScrollBar()->setValue(input.item);
            return true;
        case InputKind::Close: window.close(); return true;
        case InputKind::DropFiles: {
            QMimeData data;
            QList<QUrl> urls;
            // Each file becomes a local-file URL, and the drop is sent at (5, 5) with no
            // drag-enter before it.
            for (const std::string& file : input.files) urls << QUrl::fromLocalFile(QString::fromStdString(file));
            data.setUrls(urls);
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&window, &drop);
            return true;
        }
        // These kinds have no Qt replay here and report failure.
        case InputKind::ColumnOrder:
        case InputKind::SysCommand:
        case InputKind::MoveWindow: return false;
    }
    // Reached only if the input's kind is not one of the listed cases.
    return false;
}

}  // namespace pdv::test
