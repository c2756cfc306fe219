#pragma once

#include <QIcon>
#include <QPixmap>

namespace pdv {

// The pictures built into the program, by the resource numbers the windows name them with.
namespace image {
inline constexpr int kAppIcon = 128;
inline constexpr int kCopiesUncollated = 135;
inline constexpr int kCopiesCollated = 136;
inline constexpr int kArrowUp = 143;
inline constexpr int kSendIdle = 154;
inline constexpr int kArrowDown = 169;
inline constexpr int kSearchFirst = 171;  // six frames of the searching animation
inline constexpr int kSearchFrames = 6;
inline constexpr int kSendFirst = 177;  // eight frames of the sending animation
inline constexpr int kSendFrames = 8;
}  // namespace image

// The picture with that number, or a null pixmap when there is none. Qt's thread only.
QPixmap LoadImage(int id);
// A number's picture as an icon; the program icon comes in all its drawn sizes.
QIcon LoadIcon(int id);

}  // namespace pdv
