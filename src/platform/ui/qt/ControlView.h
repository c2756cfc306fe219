#pragma once

#include <QRect>
#include <QString>
#include <memory>
#include <string_view>

#include "platform/ui/UserInput.h"
#include "platform/ui/qt/Snapshot.h"

class QWidget;

namespace pdv {

// One control drawn by Qt. The view shows the state the model sends and reports what the
// person does as user input posted to the window; it never changes the state itself. The
// window applies place, visibility, enabling and font; a view applies the rest.
class ControlView {
  public:
    ControlView(Hwnd hwnd, int id) : hwnd_(hwnd), id_(id) {}
    virtual ~ControlView() = default;
    ControlView(const ControlView&) = delete;
    ControlView& operator=(const ControlView&) = delete;

    virtual QWidget* Widget() = 0;
    virtual void Apply(const ControlSnapshot& state) = 0;
    // The place the widget takes for the control's place (a drop-down list shows one line).
    virtual QRect WidgetPlace(const Rect& place) const;
    int Id() const { return id_; }

    // The view of a kind, a child of `parent`.
    static std::unique_ptr<ControlView> Make(const ControlSnapshot& state, Hwnd hwnd,
                                             QWidget* parent);

  protected:
    void Post(UserInput input) const;

  private:
    Hwnd hwnd_;
    int id_;
};

// The views of the kinds with more to them, each in its own file.
std::unique_ptr<ControlView> MakeEditView(const ControlSnapshot& state, Hwnd hwnd, QWidget* parent);
std::unique_ptr<ControlView> MakeAddressView(const ControlSnapshot& state, Hwnd hwnd,
                                             QWidget* parent);
std::unique_ptr<ControlView> MakeListView(const ControlSnapshot& state, Hwnd hwnd, QWidget* parent);

// A person's action; the fields it does not use keep their defaults.
UserInput Input(InputKind kind, int item = -1, int value = 0, bool on = false);

QString ToQString(std::string_view text);
// A label's text as shown: "&" marks a mnemonic and goes, "&&" shows one ampersand.
QString WithoutMnemonic(std::string_view text);
// Position in UTF-16 units of the character (code point) `index` of `text`.
int Utf16Index(const QString& text, int index);

// The property that marks a widget as the view of a control id, for the input filter.
inline constexpr char kControlIdProperty[] = "pdvControlId";

}  // namespace pdv
