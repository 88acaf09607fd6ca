// Which source pixel SDL's software renderer puts at each pixel when it
// scales a texture onto a rectangle: asked of SDL itself, so that the
// window's own painter shows exactly the picture SDL's renderer showed.
#pragma once

#include "host/live/frame_paint.h"
#include "host/live/presenter.h"

namespace host {

// The map for a source_width x source_height texture copied onto `rect`;
// false (a message in *error) when SDL could not render the probe.
bool SdlScaleMap(int source_width, int source_height, const PictureRect& rect, ScaleMap* map,
                 const char** error);

}  // namespace host
