// What assistive technology is told about the window beyond Qt's defaults: the
// window is a window (a plain top-level widget would be a mere "filler"), and a
// table view offers only the columns it shows, in the order it shows them, with
// the column titles as headers. Qt's own table interface offers every column of
// the model, hidden ones included.
#pragma once

namespace Accessible {

// Installs the interfaces once for the whole program; later calls do nothing.
void install();

} // namespace Accessible
