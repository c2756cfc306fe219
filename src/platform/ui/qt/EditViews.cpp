#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFrame>

#include "platform/ui/qt/ControlView.h"

namespace pdv {
namespace {

// Keys reach the model through the window's input filter; here only what the mouse could do
// to the text behind the model's back is turned off.
class EditView : public ControlView {
  public:
    EditView(Hwnd hwnd, int id, QWidget* parent) : ControlView(hwnd, id), edit_(parent) {
        edit_.setContextMenuPolicy(Qt::NoContextMenu);
        edit_.setDragEnabled(false);
        edit_.setAcceptDrops(false);
    }
    QWidget* Widget() override { return &edit_; }
    void Apply(const ControlSnapshot& s) override {
        const QString text = ToQString(s.text);
        if (edit_.text() != text) edit_.setText(text);
        edit_.setEchoMode(s.password ? QLineEdit::Password : QLineEdit::Normal);
        edit_.setReadOnly(s.readOnly);
        edit_.setAlignment((s.style & cstyle::kRightAlign) ? Qt::AlignRight : Qt::AlignLeft);
        const int start = Utf16Index(text, s.selectionStart);
        const int end = Utf16Index(text, s.selectionEnd);
        if (start == end) {
            edit_.setCursorPosition(end);
        } else {
            // A negative length selects backwards: the caret ends at `end` either way.
            edit_.setSelection(start, end - start);
        }
    }

  private:
    QLineEdit edit_;
};

// Four parts with dots between them, drawn as one edit field.
class AddressWidget : public QWidget {
  public:
    using QWidget::QWidget;
    std::array<QString, 4> parts;
    int current = 0;
    int caret = 0;
    std::function<void(int)> clicked;

    // A part's rectangle: a quarter of the width less 4 pixels for the dot that follows it.
    QRect PartRect(int part) const {
        const int quarter = width() / 4;
        return QRect(part * quarter, 0, quarter - 4, height());
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                       QPalette::Text));
        for (int i = 0; i < 4; ++i) {
            const QRect area = PartRect(i);
            painter.drawText(area, Qt::AlignCenter, parts[static_cast<std::size_t>(i)]);
            if (i < 3) painter.drawText(QRect(area.right(), 0, 6, height()), Qt::AlignCenter, ".");
        }
        if (!hasFocus()) return;
        const QString& text = parts[static_cast<std::size_t>(current)];
        const QRect area = PartRect(current);
        const int textLeft = area.center().x() - fontMetrics().horizontalAdvance(text) / 2;
        const int x = textLeft + fontMetrics().horizontalAdvance(text.left(caret));
        painter.drawLine(x, area.top() + 3, x, area.bottom() - 3);
    }
    // On the frame left of the first part: -1; right of the last: 4; else the part under it.
    void mousePressEvent(QMouseEvent* event) override {
        const int x = static_cast<int>(event->position().x());
        const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
        const int quarter = std::max(1, width() / 4);
        const int part = x < frame ? -1 : x >= width() - frame ? 4 : std::clamp(x / quarter, 0, 3);
        if (clicked) clicked(part);
    }
};

class AddressView : public ControlView {
  public:
    AddressView(Hwnd hwnd, int id, QWidget* parent) : ControlView(hwnd, id), field_(parent) {
        field_.setFocusPolicy(Qt::ClickFocus);
        field_.setAttribute(Qt::WA_InputMethodEnabled, false);
        field_.clicked = [this](int part) { Post(Input(InputKind::Click, part)); };
    }
    QWidget* Widget() override { return &field_; }
    void Apply(const ControlSnapshot& s) override {
        for (std::size_t i = 0; i < 4; ++i) field_.parts[i] = ToQString(s.parts[i]);
        field_.current = std::clamp(s.part, 0, 3);
        field_.caret = s.caret;
        field_.update();
    }

  private:
    AddressWidget field_;
};

}  // namespace

std::unique_ptr<ControlView> MakeEditView(const ControlSnapshot& s, Hwnd hwnd, QWidget* parent) {
    return std::make_unique<EditView>(hwnd, s.id, parent);
}

std::unique_ptr<ControlView> MakeAddressView(const ControlSnapshot& s, Hwnd hwnd,
                                             QWidget* parent) {
    return std::make_unique<AddressView>(hwnd, s.id, parent);
}

}  // namespace pdv
