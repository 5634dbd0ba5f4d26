// The start-up steps of the colour component (internal), run in this order by colour_init().
#pragma once

namespace tavimo::color {

// Binds every named colour, in alphabetical order, to the colour of its literal.
void define_names();
// Creates the empty flutter table.
void create_flutter_table();

}  // namespace tavimo::color
