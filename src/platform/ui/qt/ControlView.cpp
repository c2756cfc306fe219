/*
 * Builds the Qt widget for each simple control kind and keeps it in step with the model's
 * snapshot. Make picks a view class by the snapshot's kind, hands the edit, address and list kinds
 * to their own factories, and tags the widget with the control id. Each view here holds its widget
 * as a member, created as a child of the given parent. Apply copies snapshot fields onto that
 * widget, and the widget's signals go back through Post, which stamps the view's id on the input
 * and posts it to the window handle. The free helpers turn UTF-8 text into QString and code-point
 * indices into UTF-16 positions.
 */
#include "platform/ui/qt/ControlView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui/TextChars.h"
#include "platform/ui/qt/Images.h"

namespace pdv {
namespace {

// Shows the control's icon, when it has one, instead of its text.
class ButtonView : public ControlView {
  public:
    ButtonView(Hwnd hwnd, int id, QWidget* parent) : ControlView(hwnd, id), button_(parent) {
        // Without this a focused push button could become the dialog's default by itself; turning
        // it off leaves isDefault in Apply as the only thing that makes a button the default.
        button_.setAutoDefault(false);
        // A click posts Click with item -1 and value 0; Post adds the control id.
        QObject::connect(&button_, &QPushButton::clicked,
                         [this] { Post(Input(InputKind::Click)); });
    }
    QWidget* Widget() override { return &button_; }
    void Apply(const ControlSnapshot& s) override {
        button_.setDefault(s.isDefault);
        // A nonzero image id shows the icon alone, and the text, with its mnemonic removed, moves
        // into the tooltip.
        if (s.image) {
            button_.setIcon(LoadIcon(s.image));
            button_.setText({});
            button_.setToolTip(WithoutMnemonic(s.text));
        } else {
            // The icon is cleared so that a button going from image back to text keeps no stale
            // icon.
            button_.setIcon({});
            button_.setText(ToQString(s.text));
        }
    }

  private:
    QPushButton button_;
};

// Check boxes and radio buttons do not check themselves: the model decides and sends the state.
template <class Base>
class UncheckingButton : public Base {
  public:
    using Base::Base;

  protected:
    // Left empty so a click changes nothing: clicked still fires and posts Click, and the box only
    // changes when Apply sets the model's checked state.
    void nextCheckState() override {}
};

template <class Base>
class CheckView : public ControlView {
  public:
    CheckView(Hwnd hwnd, int id, QWidget* parent) : ControlView(hwnd, id), button_(parent) {
        // Otherwise Qt would uncheck the other radio buttons under the same parent; the model
        // decides which one is checked.
        button_.setAutoExclusive(false);
        QObject::connect(&button_, &Base::clicked, [this] { Post(Input(InputKind::Click)); });
    }
    QWidget* Widget() override { return &button_; }
    void Apply(const ControlSnapshot& s) override {
        button_.setText(ToQString(s.text));
        button_.setChecked(s.checked);
    }

  private:
    UncheckingButton<Base> button_;
};

class GroupView : public ControlView {
  public:
    GroupView(Hwnd hwnd, int id, QWidget* parent) : ControlView(hwnd, id), box_(parent) {
        box_.lower();  // the frame lies behind the controls it frames
        // Clicks over the box's area pass through to the widgets beneath it instead of stopping at
        // the frame.
        box_.setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QWidget* Widget() override { return &box_; }
    void Apply(const ControlSnapshot& s) override { box_.setTitle(ToQString(s.text)); }

  private:
    QGroupBox box_;
};

class LabelView : public ControlView {
  public:
    LabelView(Hwnd hwnd, int id, QWidget* parent) : ControlView(hwnd, id), label_(parent) {
        // Texts come from files and printers: never read as markup.
        label_.setTextFormat(Qt::PlainText);
    }
    QWidget* Widget() override { return &label_; }
    void Apply(const ControlSnapshot& s) override {
        label_.setText(WithoutMnemonic(s.text));
        // The label wraps unless kNoWrap is set: with style 0 it wraps, and with kNoWrap it stays
        // on one line.
        label_.setWordWrap(!(s.style & cstyle::kNoWrap));
        const Qt::Alignment horizontal =
            (s.style & cstyle::kRightAlign) ? Qt::AlignRight : Qt::AlignLeft;
        // Text is always top aligned; it is aligned right only when kRightAlign is set.
        label_.setAlignment(horizontal | Qt::AlignTop);
    }

  private:
    QLabel label_;
};

// Stretched over the control, or at its own size from the top left.
class PictureView : public ControlView {
  public:
    PictureView(Hwnd hwnd, int id, QWidget* parent) : ControlView(hwnd, id), label_(parent) {
        label_.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    QWidget* Widget() override { return &label_; }
    void Apply(const ControlSnapshot& s) override {
        // With stretched the pixmap is scaled to the label's size; otherwise it keeps its own size
        // at the top left set in the constructor.
        label_.setScaledContents(s.stretched);
        // An id with no picture gives a null pixmap, which leaves the label empty.
        label_.setPixmap(LoadImage(s.image));
    }

  private:
    QLabel label_;
};

class ProgressView : public ControlView {
  public:
    ProgressView(Hwnd hwnd, int id, QWidget* parent) : ControlView(hwnd, id), bar_(parent) {
        bar_.setTextVisible(false);
    }
    QWidget* Widget() override { return &bar_; }
    void Apply(const ControlSnapshot& s) override {
        // The range is set before the value, so a position is checked against the new range rather
        // than the old one.
        bar_.setRange(s.low, s.high);
        bar_.setValue(s.position);
    }

  private:
    QProgressBar bar_;
};

// Two arrows, one above the other; each press is one step of the model's spin button.
class SpinView : public ControlView {
  public:
    SpinView(Hwnd hwnd, int id, QWidget* parent) : ControlView(hwnd, id), frame_(parent) {
        auto* layout = new QVBoxLayout(&frame_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The up arrow steps by +1 and the down arrow by -1; each step is posted as Spin with item
        // -1 and the step as value.
        for (auto [arrow, step] : {std::pair{Qt::UpArrow, 1}, std::pair{Qt::DownArrow, -1}}) {
            auto* button = new QToolButton(&frame_);
            button->setArrowType(arrow);
            // Holding an arrow repeats clicked, and each repeat posts one more step.
            button->setAutoRepeat(true);
            button->setFocusPolicy(Qt::NoFocus);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            QObject::connect(button, &QToolButton::clicked,
                             [this, step] { Post(Input(InputKind::Spin, -1, step)); });
            layout->addWidget(button);
        }
    }
    QWidget* Widget() override { return &frame_; }
    // The arrows take no state from the model, so there is nothing to apply.
    void Apply(const ControlSnapshot&) override {}

  private:
    QWidget frame_;
};

// The person's choice goes to the model; the list shows the model's choice until it comes back.
class DropDownView : public ControlView {
  public:
    DropDownView(Hwnd hwnd, int id, QWidget* parent) : ControlView(hwnd, id), combo_(parent) {
        // activated fires for the person's choice only. That index is posted, and the box then
        // goes back to current_ with its signals blocked. For example, if the model holds 2 and
        // the person picks 5, item 5 is posted and 2 is shown until a snapshot with current 5
        // arrives.
        QObject::connect(&combo_, &QComboBox::activated, [this](int index) {
            Post(Input(InputKind::SelectItem, index));
            const QSignalBlocker quiet(combo_);
            combo_.setCurrentIndex(current_);
        });
    }
    QWidget* Widget() override { return &combo_; }
    void Apply(const ControlSnapshot& s) override {
        // Clearing, refilling and setting the index here emit no signals back into the view.
        const QSignalBlocker quiet(combo_);
        QStringList texts;
        for (const auto& item : s.items) texts << ToQString(item);
        QStringList shown;
        for (int i = 0; i < combo_.count(); ++i) shown << combo_.itemText(i);
        // The items are replaced only when the count or any text differs; an unchanged list is
        // left as it is.
        if (texts != shown) {
            combo_.clear();
            combo_.addItems(texts);
        }
        // Kept so the activated handler can restore the model's choice.
        current_ = s.current;
        combo_.setCurrentIndex(s.current);
    }
    // A template gives the height of the opened list; the closed box is one line high.
    QRect WidgetPlace(const Rect& place) const override {
        // The widget keeps the place's top left and width but takes the smaller height. A place
        // 200 high with a hint of 26 gives 26; a place 20 high gives 20.
        const int height = std::min(place.Height(), combo_.sizeHint().height());
        return QRect(place.left, place.top, place.Width(), height);
    }

  private:
    QComboBox combo_;
    // Stays -1 (no item) until the first Apply.
    int current_ = -1;
};

}  // namespace

QRect ControlView::WidgetPlace(const Rect& place) const {
    // Every view except the drop-down list uses the control's full place.
    return QRect(place.left, place.top, place.Width(), place.Height());
}

void ControlView::Post(UserInput input) const {
    // The id is filled in here, so the views never set it themselves.
    input.control = id_;
    PostUserInput(hwnd_, std::move(input));
}

std::unique_ptr<ControlView> ControlView::Make(const ControlSnapshot& s, Hwnd hwnd,
                                               QWidget* parent) {
    std::unique_ptr<ControlView> view;
    switch (s.kind) {
        case ControlKind::Button:
            view = std::make_unique<ButtonView>(hwnd, s.id, parent);
            break;
        case ControlKind::CheckBox:
            view = std::make_unique<CheckView<QCheckBox>>(hwnd, s.id, parent);
            break;
        case ControlKind::RadioButton:
            view = std::make_unique<CheckView<QRadioButton>>(hwnd, s.id, parent);
            break;
        case ControlKind::GroupBox:
            view = std::make_unique<GroupView>(hwnd, s.id, parent);
            break;
        case ControlKind::Label:
            view = std::make_unique<LabelView>(hwnd, s.id, parent);
            break;
        case ControlKind::Picture:
            view = std::make_unique<PictureView>(hwnd, s.id, parent);
            break;
        case ControlKind::ProgressBar:
            view = std::make_unique<ProgressView>(hwnd, s.id, parent);
            break;
        case ControlKind::SpinButton:
            view = std::make_unique<SpinView>(hwnd, s.id, parent);
            break;
        case ControlKind::DropDownList:
            view = std::make_unique<DropDownView>(hwnd, s.id, parent);
            break;
        case ControlKind::Edit:
            view = MakeEditView(s, hwnd, parent);
            break;
        case ControlKind::AddressField:
            view = MakeAddressView(s, hwnd, parent);
            break;
        case ControlKind::ListView:
            view = MakeListView(s, hwnd, parent);
            break;
    }
    // The property lets the window's input filter find which control a widget belongs to.
    view->Widget()->setProperty(kControlIdProperty, s.id);
    return view;
}

UserInput Input(InputKind kind, int item, int value, bool on) {
    UserInput input;
    input.kind = kind;
    input.item = item;
    input.value = value;
    input.on = on;
    return input;
}

QString ToQString(std::string_view text) {
    // The size is passed explicitly, because a string_view need not end in a NUL.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString WithoutMnemonic(std::string_view text) {
    return ToQString(ShownText(text));
}

int Utf16Index(const QString& text, int index) {
    // Each code point counts as one unit, or two when it is a high surrogate followed by another
    // unit. For "a", an emoji and "b", index 2 gives 1 + 2 = 3. An index past the end stops at
    // text.size(), and a negative index gives 0.
    int units = 0;
    for (int seen = 0; seen < index && units < text.size(); ++seen)
        units += text[units].isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    return units;
}

}  // namespace pdv
