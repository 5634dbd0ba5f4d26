// The waveform screen (screen.waves, mode 8): four live traces (ECG, pleth, CO2, arterial pressure)
// with seven value boxes, for the room of "myRooms" at "waveform-room-idx" (store "main"). A
// horizontal swipe steps through the user's rooms; "Overview" and "Trends" leave the screen.
//
// While the screen is shown the shell calls update_waves on every event. About every tenth of a
// second a playback step moves a tenth of each buffered chunk into its trace; about every second a
// fetch cycle asks the server for the next chunk of every channel ("GETWAVES") and for six values
// one by one ("GETVALUE"), and refreshes the value boxes.
//
// Server data is taken in checked shapes only: a "GETWAVES" reply writes only into the store of
// the room asked for (never into store "main", whatever the room is called) and only the keys this
// screen reads; a channel missing from the reply is emptied rather than replayed. A value that is
// not a finite number counts as absent. The first transport failure ends a fetch cycle, and the
// screen then says that its data are not live.
#pragma once

#include "core/value.h"

namespace tavimo {

// Builds screen.waves; its traces (ecg_trace .. art_trace of app/shell/client_state.h) are made at
// the first call and cleared at every later one.
void init_gui_waves();

// The trace held in slot: made with make_gltrace (w x h, mode, range lo..hi, the same as limits)
// when slot holds none of that size, else the one it holds, cleared and its cleared image
// uploaded (its GL texture object is kept). Textures are never freed, so the screens that every
// login builds anew keep their traces this way.
Value screen_trace(Value& slot, int w, int h, int mode, const Value& lo, const Value& hi);

// The swipe: more than 20 pixels right shows the previous room, more than 20 left the next one
// (both wrap around); the traces and the new room's channel buffers are cleared and the next event
// fetches at once.
void wave_canvas_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);
void goto_overview_button_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);
void goto_trends_button_callback(const Value& g, const Value& wgt, int type, const Value& x, const Value& y);

// The live-data work of one event for the room shown (see above).
void update_waves(const Value& room);

// One playback step of a channel: draws floor(len / dur * dt) samples of the buffered chunk, where
// len is the chunk's length ("<name>-len"), and keeps the rest buffered.
void waveform_add(const Value& room, const Value& name, const Value& trace, double dur, double dt);
// Draws every sample still buffered for the channel (the buffer itself stays).
void waveform_add_rest(const Value& room, const Value& name, const Value& trace);
// Records the length of the chunk just received; an empty or all-zero chunk is dropped.
void set_waveform_length(const Value& room, const Value& name);

// Stores the part of a "GETWAVES" reply that belongs to room: its channel lists (a channel that is
// missing or malformed becomes the empty list) and the value keys the screen reads. Records of
// other stores and keys of no use here are left out. Nothing is stored for a room named "main".
void waves_store_reply(const Value& room, const Value& reply);

// Sets the value boxes from the room's store.
void waves_values_update(const Value& room);

// True while the last fetch cycle reached the server.
bool waves_live();

}  // namespace tavimo
