// The client's pictures and fonts as the screens use them: every built-in bitmap of
// app_images.h registered as a texture, wrapped in its image record or font, and kept under the
// name of its global ("edit.raw" the texture index, "edit.img" the image record, "ascii24.fnt"
// the font), together with the image lists "phase-labels" and "icon-list".
#pragma once

#include <string_view>

#include "core/value.h"

namespace tavimo {

// Registers the 43 textures in the order of app_bitmaps() and builds every record, font and list.
// Runs once per process (later calls do nothing); makes no GL call, so it may run before the
// window exists.
void app_resources_load();

// The value of a resource global by its name, e.g. "Tavimo-logo.img", "num40.fnt", "edit.raw",
// "delete-small.img", "phase-labels", "icon-list"; raises an Error for a name that is not one of
// them (or before app_resources_load).
Value app_resource(std::string_view name);

}  // namespace tavimo
