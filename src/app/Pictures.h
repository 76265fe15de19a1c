// The banner and the window icon, sharp on screens with more device pixels per
// pixel than one. The build stores them as raw pixels, so that start-up draws
// them without loading an image decoder.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace Pictures {

// The banner, 619 x 97 pixels, for a screen with `ratio` device pixels per
// pixel: the picture drawn at twice the pixels above a ratio of one, smoothly
// scaled to the ratio's own device pixels where it is not two.
QPixmap banner(qreal ratio);

// The window icon: the desktop icon's images from 16 to 128 pixels, for title
// bars and task bars at any device pixel ratio. A larger one would only make the
// icon that the window hands to the desktop bigger.
QIcon windowIcon();

} // namespace Pictures
