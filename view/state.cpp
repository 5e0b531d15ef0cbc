// The main window's view state lives apart from scene_render so that the camera and the
// drag handling can be linked (and tested) without the drawing platform.
#include "view/render.h"

ViewState view{};
