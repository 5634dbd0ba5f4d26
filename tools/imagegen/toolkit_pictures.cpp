// The toolkit's pictures: box and button faces, wheel drums, gauges, key symbols and small markers.
// All coordinates below are those of the picture as seen on screen: origin at its top left, y downwards.
#include <algorithm>
#include <cmath>

#include "tools/imagegen/emit.h"
#include "tools/imagegen/imagegen.h"

namespace imagegen {

namespace {

// A vertical alpha ramp from `top` to `bottom` across the picture's height.
void vertical_ramp(cairo_t* cr, double h, double top, double bottom) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, top);
  cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, bottom);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

Picture rounded_corner() {
  // Quarter disc about the top-right corner: the bottom row and the left column stay empty.
  return draw(8, 8, [](cairo_t* cr) {
    cairo_move_to(cr, 8, 0);
    cairo_arc(cr, 8, 0, 7, M_PI / 2, M_PI);
    cairo_close_path(cr);
    cairo_fill(cr);
  });
}

Picture rounded_box() {
  return draw(32, 32, [](cairo_t* cr) {
    rounded_rect(cr, 0, 0, 32, 32, 7);
    cairo_fill(cr);
  });
}

Picture button_face() {
  // A rounded face, brighter at the top; columns 13 to 184 are the same, so the middle slice stretches
  // without showing the ends.
  return draw(198, 40, [](cairo_t* cr) {
    vertical_ramp(cr, 40, 1.0, 0.78);
    rounded_rect(cr, 0, 0, 198, 40, 9);
    cairo_fill(cr);
  });
}

Picture arrow_button() {
  // The arrow button cuts its own outline out of this face, so the face fills the whole texture.
  return draw(64, 32, [](cairo_t* cr) {
    vertical_ramp(cr, 32, 1.0, 0.78);
    cairo_paint(cr);
  });
}

Picture menubar() {
  // Brighter top edge, body fading down, a darker line at the bottom.
  return draw(3, 45, [](cairo_t* cr) {
    vertical_ramp(cr, 45, 0.95, 0.72);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 1.0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, 0, 0, 3, 2);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_rectangle(cr, 0, 42, 3, 3);
    cairo_fill(cr);
  });
}

Picture number_wheel() {
  // A horizontal drum: bright a quarter in from either end, dimming to the ends, the middle third framed
  // by two darker columns; each column fades towards the top and bottom.
  Picture p;
  p.w = 178;
  p.h = 47;
  p.px.assign(178 * 47, 0);
  auto column = [](int x) -> double {
    if (x < 3 || x > 176) return 0;
    if (x == 57 || x == 123) return 140;
    if (x < 44) return 30 + 220 * std::sin(M_PI / 2 * (x - 3) / 41.0);
    if (x > 134) return 30 + 220 * std::sin(M_PI / 2 * (176 - x) / 42.0);
    if (x >= 59 && x < 89) return 205;
    if (x >= 89 && x < 120) return 227;
    return 250;
  };
  for (int y = 2; y <= 45; ++y) {
    double row = (55 + 145 * std::sin(M_PI * (y - 2) / 43.0)) / 200.0;
    for (int x = 0; x < 178; ++x) p.at(x, y) = static_cast<uint8_t>(std::lround(column(x) * row));
  }
  return p;
}

Picture vertical_wheel() {
  // A vertical drum of 140 rows: dim at the ends, brightest a third of the way in, a little lower over the
  // 52 rows round the middle where the current value sits, and darker in the outermost columns.
  Picture p;
  p.w = 64;
  p.h = 140;
  p.px.assign(64 * 140, 0);
  const double edge[3] = {0.55, 0.7, 0.85};
  for (int y = 0; y < 140; ++y) {
    double t = std::min(y, 139 - y);
    double v = 85 + 124 * std::sin(M_PI / 2 * std::min(t / 42.0, 1.0));
    if (y >= 44 && y <= 95) v -= 14;
    for (int x = 0; x < 64; ++x) {
      int from_side = std::min(x, 63 - x);
      double f = from_side < 3 ? edge[from_side] : 1.0;
      p.at(x, y) = static_cast<uint8_t>(std::lround(v * f));
    }
  }
  return p;
}

Picture trace_head() {
  // A soft dot about ten pixels across: solid to radius 2.5, fading out by radius 5.5.
  Picture p;
  p.w = 16;
  p.h = 16;
  p.px.assign(256, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      double r = std::hypot(x + 0.5 - 8, y + 0.5 - 8);
      double t = std::clamp((5.5 - r) / 3.0, 0.0, 1.0);
      p.at(x, y) = static_cast<uint8_t>(std::lround(255 * t * t * (3 - 2 * t)));
    }
  return p;
}

Picture modal_panel() {
  return draw(217, 128, [](cairo_t* cr) {
    rounded_rect(cr, 0, 0, 217, 128, 14);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.86);
    cairo_fill(cr);
    rounded_rect(cr, 1.25, 1.25, 214.5, 125.5, 13);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
  });
}

Picture battery() {
  // Body outline with the terminal at the left; the gauge draws its bar in columns 8.5 to 36.5 and rows
  // 3 to 15 from the bottom, clear of the outline.
  return draw(39, 18, [](cairo_t* cr) {
    cairo_set_line_width(cr, 1.5);
    rounded_rect(cr, 5.75, 0.75, 32.5, 16.5, 2);
    cairo_stroke(cr);
    rounded_rect(cr, 1, 5, 5, 8, 1.2);
    cairo_fill(cr);
  });
}

Picture syringe_outline() {
  return draw(336, 71, [](cairo_t* cr) {
    cairo_set_line_width(cr, 4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    // finger grip
    cairo_rectangle(cr, 2, 2, 16, 67);
    cairo_stroke(cr);
    // neck joining grip and barrel
    cairo_move_to(cr, 18, 25);
    cairo_line_to(cr, 35, 25);
    cairo_move_to(cr, 18, 46);
    cairo_line_to(cr, 35, 46);
    cairo_stroke(cr);
    // barrel, conical tip and nozzle as one outline
    cairo_move_to(cr, 35, 2);
    cairo_line_to(cr, 233, 2);
    cairo_line_to(cr, 270, 29);
    cairo_line_to(cr, 334, 29);
    cairo_line_to(cr, 334, 42);
    cairo_line_to(cr, 270, 42);
    cairo_line_to(cr, 233, 69);
    cairo_line_to(cr, 35, 69);
    cairo_close_path(cr);
    cairo_stroke(cr);
    // graduation marks along the top of the barrel
    cairo_set_line_width(cr, 2);
    for (int i = 1; i < 10; ++i) {
      double x = 35 + i * 19.8;
      cairo_move_to(cr, x, 4);
      cairo_line_to(cr, x, i % 5 == 0 ? 20 : 13);
    }
    cairo_stroke(cr);
  });
}

Picture syringe_filling() {
  return draw(336, 71, [](cairo_t* cr) {
    cairo_move_to(cr, 37, 4);
    cairo_line_to(cr, 233, 4);
    cairo_line_to(cr, 267, 31);
    cairo_line_to(cr, 332, 31);
    cairo_line_to(cr, 332, 40);
    cairo_line_to(cr, 267, 40);
    cairo_line_to(cr, 233, 67);
    cairo_line_to(cr, 37, 67);
    cairo_close_path(cr);
    cairo_fill(cr);
  });
}

Picture key_return() {
  return draw(30, 21, [](cairo_t* cr) {
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 26.5, 2);
    cairo_line_to(cr, 26.5, 13);
    cairo_line_to(cr, 8, 13);
    cairo_stroke(cr);
    cairo_move_to(cr, 1, 13);
    cairo_line_to(cr, 10, 5.5);
    cairo_line_to(cr, 10, 20.5);
    cairo_close_path(cr);
    cairo_fill(cr);
  });
}

Picture key_delete() {
  return draw(31, 23, [](cairo_t* cr) {
    cairo_set_line_width(cr, 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 1.5, 11.5);
    cairo_line_to(cr, 10, 1);
    cairo_line_to(cr, 30, 1);
    cairo_line_to(cr, 30, 22);
    cairo_line_to(cr, 10, 22);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 15, 7);
    cairo_line_to(cr, 24, 16);
    cairo_move_to(cr, 24, 7);
    cairo_line_to(cr, 15, 16);
    cairo_stroke(cr);
  });
}

Picture key_shift() {
  return draw(21, 27, [](cairo_t* cr) {
    cairo_set_line_width(cr, 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 10.5, 1.5);
    cairo_line_to(cr, 19.5, 12.5);
    cairo_line_to(cr, 14.5, 12.5);
    cairo_line_to(cr, 14.5, 25.5);
    cairo_line_to(cr, 6.5, 25.5);
    cairo_line_to(cr, 6.5, 12.5);
    cairo_line_to(cr, 1.5, 12.5);
    cairo_close_path(cr);
    cairo_stroke(cr);
  });
}

// One line of text, fitted to the picture and centred in it.
Picture text_picture(const Faces& faces, int w, int h, bool bold, const std::string& text, double baseline) {
  Text t{{text, false}};
  double size = fit_size(faces, bold, 1.0, {{t, static_cast<double>(w), baseline, h - baseline}}, h * 1.5);
  return draw(w, h, [&](cairo_t* cr) {
    Extent e = measure(cr, faces, bold, size, 1.0, t);
    show(cr, faces, bold, size, 1.0, t, std::round((w - (e.x1 - e.x0)) / 2 - e.x0), baseline);
  });
}

Picture dot(bool filled) {
  return draw(15, 15, [&](cairo_t* cr) {
    if (filled) {
      cairo_arc(cr, 7.5, 7.5, 6.5, 0, 2 * M_PI);
      cairo_fill(cr);
    } else {
      cairo_set_line_width(cr, 1.5);
      cairo_arc(cr, 7.5, 7.5, 5.75, 0, 2 * M_PI);
      cairo_stroke(cr);
    }
  });
}

Picture triangle(double x0, double y0, double x1, double y1, double x2, double y2) {
  return draw(16, 16, [&](cairo_t* cr) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_close_path(cr);
    cairo_fill(cr);
  });
}

Picture tick() {
  return draw(16, 16, [](cairo_t* cr) {
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 2.5, 8.5);
    cairo_line_to(cr, 6.5, 12.5);
    cairo_line_to(cr, 13.5, 3.5);
    cairo_stroke(cr);
  });
}

Picture cross() {
  return draw(16, 16, [](cairo_t* cr) {
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 3.5, 3.5);
    cairo_line_to(cr, 12.5, 12.5);
    cairo_move_to(cr, 12.5, 3.5);
    cairo_line_to(cr, 3.5, 12.5);
    cairo_stroke(cr);
  });
}

}  // namespace

const std::vector<RecordDef>& toolkit_records() {
  static const std::vector<RecordDef> records = {
      {"glgui_rounded_corner.img", "glgui_rounded_corner.raw", 8, 8, "0.0", "0.0", "1.0", "1.0"},
      {"glgui_rounded_box.img", "glgui_rounded_box.raw", 32, 32, "0.0", "1.0", "1.0", "0"},
      {"glgui_button.img", "glgui_button.raw", 198, 40, "0.0", "1.0", "0.7734375", "0.375"},
      {"glgui_button_l.img", "glgui_button.raw", 198, 40, "0.0", "1.0", "0.3734375", "0.375"},
      {"glgui_button_r.img", "glgui_button.raw", 198, 40, "0.3", "1.0", "0.7734375", "0.375"},
      {"glgui_button_m.img", "glgui_button.raw", 198, 40, "0.2", "1.0", "0.5734375", "0.375"},
      {"glgui_button_arrow.img", "glgui_button_arrow.raw", 64, 32, "0.0", "0.0", "1.0", "1.0"},
      {"glgui_menubar.img", "glgui_menubar.raw", 3, 45, "0.0", "1.0", "0.75", "0.296875"},
      {"glgui_menubar_trim.img", "glgui_menubar.raw", 3, 45, "0.2", "1.0", "0.55", "0.296875"},
      {"glgui_numberwheel", "glgui_numberwheel.png", 178, 47, "0.0", "0.0", "0.6980392156862745", "0.734375"},
      {"glgui_modal.img", "glgui_modal.raw", 217, 128, "0.0", "1.0", "0.84765625", "0"},
      {"glgui_battery.img", "glgui_battery.raw", 39, 18, "0.0", "1.0", "0.609375", "0.4375"},
      {"glgui_syringe.img", "glgui_syringe.raw", 336, 71, "0.0", "1.0", "0.65625", "0.4453125"},
      {"glgui_syringe-filling.img", "glgui_syringe-filling.raw", 336, 71, "0.0", "1.0", "0.65625", "0.4453125"},
      {"glgui_keypad_return.img", "glgui_keypad_return.raw", 30, 21, "0.0", "1.0", "0.9375", "0.34375"},
      {"glgui_keypad_delete.img", "glgui_keypad_delete.raw", 31, 23, "0.0", "1.0", "0.96875", "0.28125"},
      {"glgui_keypad_shift.img", "glgui_keypad_shift.raw", 21, 27, "0.0", "1.0", "0.65625", "0.15625"},
      {"glgui_keypad_toggle.img", "glgui_keypad_toggle.raw", 31, 21, "0.0", "1.0", "0.96875", "0.34375"},
      {"glgui_screenindicator_selected.img", "glgui_screenindicator_selected.raw", 15, 15, "0.0", "1.0", "0.9375",
       "0.0625"},
      {"glgui_screenindicator_empty.img", "glgui_screenindicator_empty.raw", 15, 15, "0.0", "1.0", "0.9375", "0.0625"},
      {"glgui_inputpane_rightarrow.img", "glgui_inputpane_rightarrow.raw", 16, 16, "0.0", "1.0", "1.0", "0"},
      {"glgui_inputpane_downarrow.img", "glgui_inputpane_downarrow.raw", 16, 16, "0.0", "1.0", "1.0", "0"},
      {"glgui_inputpane_ok.img", "glgui_inputpane_ok.raw", 16, 16, "0.0", "1.0", "1.0", "0"},
      {"glgui_inputpane_cancel.img", "glgui_inputpane_cancel.raw", 16, 16, "0.0", "1.0", "1.0", "0"},
      {"glgui_lockpane_message.img", "glgui_lockpane_message.raw", 115, 15, "0.0", "1.0", "0.8984375", "0.0625"},
  };
  return records;
}

std::vector<Texture> toolkit_textures(const Faces& faces) {
  std::vector<Texture> t;
  t.push_back(place("glgui_rounded_corner.raw", 8, 8, false, rounded_corner()));
  t.push_back(place("glgui_rounded_box.raw", 32, 32, true, rounded_box()));
  t.push_back(place("glgui_button.raw", 256, 64, true, button_face()));
  t.push_back(place("glgui_button_arrow.raw", 64, 32, false, arrow_button()));
  t.push_back(place("glgui_menubar.raw", 4, 64, true, menubar()));
  t.push_back(place("glgui_numberwheel.png", 256, 64, false, number_wheel()));
  t.push_back(place("glgui_vwheel.png", 64, 256, true, vertical_wheel()));
  t.push_back(place("glgui_sperm.raw", 16, 16, false, trace_head()));
  t.push_back(place("glgui_modal.raw", 256, 128, true, modal_panel()));
  t.push_back(place("glgui_battery.raw", 64, 32, true, battery()));
  t.push_back(place("glgui_syringe.raw", 512, 128, true, syringe_outline()));
  t.push_back(place("glgui_syringe-filling.raw", 512, 128, true, syringe_filling()));
  t.push_back(place("glgui_keypad_return.raw", 32, 32, true, key_return()));
  t.push_back(place("glgui_keypad_delete.raw", 32, 32, true, key_delete()));
  t.push_back(place("glgui_keypad_shift.raw", 32, 32, true, key_shift()));
  t.push_back(place("glgui_keypad_toggle.raw", 32, 32, true, text_picture(faces, 31, 21, true, "?123", 15.5)));
  t.push_back(place("glgui_screenindicator_selected.raw", 16, 16, true, dot(true)));
  t.push_back(place("glgui_screenindicator_empty.raw", 16, 16, true, dot(false)));
  t.push_back(place("glgui_inputpane_rightarrow.raw", 16, 16, true, triangle(4, 2, 13, 8, 4, 14)));
  t.push_back(place("glgui_inputpane_downarrow.raw", 16, 16, true, triangle(2, 4, 14, 4, 8, 13)));
  t.push_back(place("glgui_inputpane_ok.raw", 16, 16, true, tick()));
  t.push_back(place("glgui_inputpane_cancel.raw", 16, 16, true, cross()));
  t.push_back(place("glgui_lockpane_message.raw", 128, 16, true,
                    text_picture(faces, 115, 15, false, "Enter your password", 11.5)));
  return t;
}

}  // namespace imagegen
