// The client's pictures: logo and notice, phase badges, column captions, value-box labels, row icons,
// navigation icons, and the font strips, in the order the client creates their textures.
// Coordinates are those of the picture as seen on screen: origin at its top left, y downwards.
#include <algorithm>
#include <cmath>

#include "tools/imagegen/imagegen.h"

namespace imagegen {

namespace {

void clear_mode(cairo_t* cr) { cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR); }
void ink_mode(cairo_t* cr) {
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
}

void polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> points) {
  bool first = true;
  for (const auto& [x, y] : points) {
    if (first)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
    first = false;
  }
  cairo_close_path(cr);
}

// Captions set in one size for a group, so that they read as one family where they stand together.
struct Caption {
  int w, h;
  Text text;
};

std::vector<Picture> captions(const Faces& faces, bool bold, double squeeze, const std::vector<Caption>& items,
                              double baseline, double max_size, bool centred) {
  std::vector<FitBox> boxes;
  for (const Caption& c : items) boxes.push_back({c.text, static_cast<double>(c.w), baseline - 0.5, c.h - baseline});
  double size = fit_size(faces, bold, squeeze, boxes, max_size);
  std::vector<Picture> out;
  for (const Caption& c : items)
    out.push_back(draw(c.w, c.h, [&](cairo_t* cr) {
      Extent e = measure(cr, faces, bold, size, squeeze, c.text);
      double x = centred ? std::round((c.w - (e.x1 - e.x0)) / 2 - e.x0) : -e.x0;
      show(cr, faces, bold, size, squeeze, c.text, x, baseline);
    }));
  return out;
}

Text plain(const std::string& s) { return {{s, false}}; }
Text with_sub(const std::string& s, const std::string& sub) { return {{s, false}, {sub, true}}; }

Picture logo(const Faces& faces) {
  // The name over a pulse trace.
  Text name = plain("Tavimo");
  double size = fit_size(faces, true, 1.0, {{name, 240, 47, 1}}, 80);
  return draw(248, 69, [&](cairo_t* cr) {
    Extent e = measure(cr, faces, true, size, 1.0, name);
    show(cr, faces, true, size, 1.0, name, std::round((248 - (e.x1 - e.x0)) / 2 - e.x0), 47);
    cairo_set_line_width(cr, 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const double base = 60;
    cairo_move_to(cr, 2, base);
    cairo_line_to(cr, 92, base);
    cairo_curve_to(cr, 96, base - 5, 102, base - 5, 106, base);
    cairo_line_to(cr, 114, base);
    cairo_line_to(cr, 118, base + 5);
    cairo_line_to(cr, 125, 49.5);
    cairo_line_to(cr, 132, 67.5);
    cairo_line_to(cr, 137, base);
    cairo_line_to(cr, 146, base);
    cairo_curve_to(cr, 151, base - 7, 160, base - 7, 165, base);
    cairo_line_to(cr, 246, base);
    cairo_stroke(cr);
  });
}

Picture notice(const Faces& faces) {
  Text t = plain("\u00a9 Tavimo. All rights reserved.");
  double size = fit_size(faces, false, 1.0, {{t, 278, 16.5, 8}}, 13);
  return draw(278, 26, [&](cairo_t* cr) {
    Extent e = measure(cr, faces, false, size, 1.0, t);
    show(cr, faces, false, size, 1.0, t, -e.x0, 17);
  });
}

// Phase badges: a filled rounded badge with the phase's name cut out; no phase is an empty frame.
std::vector<Picture> phase_badges(const Faces& faces) {
  const char* names[] = {"IND", "MAINT", "EMERG"};
  std::vector<FitBox> boxes;
  for (const char* n : names) boxes.push_back({plain(n), 42, 10.5, 1});
  double size = fit_size(faces, true, 1.0, boxes, 14);
  std::vector<Picture> out;
  for (const char* n : names)
    out.push_back(draw(50, 21, [&](cairo_t* cr) {
      rounded_rect(cr, 0, 0, 50, 21, 5);
      cairo_fill(cr);
      clear_mode(cr);
      Extent e = measure(cr, faces, true, size, 1.0, plain(n));
      double top = (21 - (e.y1 - e.y0)) / 2;
      show(cr, faces, true, size, 1.0, plain(n), std::round((50 - (e.x1 - e.x0)) / 2 - e.x0), std::round(top - e.y0));
    }));
  out.push_back(draw(50, 21, [](cairo_t* cr) {
    cairo_set_line_width(cr, 1.5);
    rounded_rect(cr, 0.75, 0.75, 48.5, 19.5, 4.5);
    cairo_stroke(cr);
  }));
  return out;  // induction, maintenance, emergence, empty
}

Picture speech_bubble() {
  // Body in the upper 20 rows, tail at the bottom left. The count is drawn over the body in the
  // bubble's own colour, so only the rim and the tail are solid: the interior keeps a quarter of
  // the colour, enough to show the bubble's shape and little enough for the count to stand out.
  return draw(30, 26, [](cairo_t* cr) {
    rounded_rect(cr, 0, 0, 30, 20, 6);
    cairo_fill(cr);
    polygon(cr, {{5, 17}, {14, 17}, {3, 26}});
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    rounded_rect(cr, 2.5, 2.5, 25, 15, 3.5);
    cairo_fill(cr);
  });
}

// Value-box labels: the measured quantity over its unit.
std::vector<Picture> value_labels(const Faces& faces) {
  struct Label {
    int w, h;
    Text name;
    std::string unit;
  };
  const std::vector<Label> labels = {
      {28, 28, plain("HR"), "bpm"},    {33, 28, with_sub("SpO", "2"), "%"}, {44, 29, with_sub("EtCO", "2"), "mmHg"},
      {43, 29, plain("NIBP"), "mmHg"}, {44, 29, plain("ART"), "mmHg"},      {37, 26, plain("Temp"), "\u00b0C"},
      {40, 28, plain("Agent"), "%"},
  };
  std::vector<FitBox> names, units;
  for (const Label& l : labels) {
    names.push_back({l.name, static_cast<double>(l.w), 11.5, 3.5});
    units.push_back({plain(l.unit), static_cast<double>(l.w), l.h - 3.5 - 15.0, 3.5});
  }
  double name_size = fit_size(faces, true, 0.95, names, 16);
  double unit_size = fit_size(faces, false, 1.0, units, 14);
  std::vector<Picture> out;
  for (const Label& l : labels)
    out.push_back(draw(l.w, l.h, [&](cairo_t* cr) {
      Extent a = measure(cr, faces, true, name_size, 0.95, l.name);
      show(cr, faces, true, name_size, 0.95, l.name, std::round((l.w - (a.x1 - a.x0)) / 2 - a.x0), 12);
      Text u = plain(l.unit);
      Extent b = measure(cr, faces, false, unit_size, 1.0, u);
      show(cr, faces, false, unit_size, 1.0, u, std::round((l.w - (b.x1 - b.x0)) / 2 - b.x0), l.h - 4);
    }));
  return out;
}

Picture pencil() {
  return draw(40, 40, [](cairo_t* cr) {
    cairo_translate(cr, 20, 20);
    cairo_rotate(cr, -M_PI / 4);
    // along the pencil: tip at u = -23, eraser end at u = 23; across: v from -5 to 5
    polygon(cr, {{-23, 0}, {-13, -5}, {-13, 5}});
    cairo_fill(cr);
    cairo_rectangle(cr, -11.5, -5, 26, 10);
    cairo_fill(cr);
    rounded_rect(cr, 16, -5, 7, 10, 2);
    cairo_fill(cr);
    clear_mode(cr);
    polygon(cr, {{-23, 0}, {-19.5, -1.75}, {-19.5, 1.75}});
    cairo_fill(cr);
    ink_mode(cr);
    polygon(cr, {{-23, 0}, {-20, -1.5}, {-20, 1.5}});
    cairo_fill(cr);
  });
}

Picture trash_can() {
  return draw(40, 43, [](cairo_t* cr) {
    cairo_set_line_width(cr, 2.5);
    rounded_rect(cr, 14.25, 1.25, 11.5, 6, 1.5);
    cairo_stroke(cr);
    rounded_rect(cr, 1, 6, 38, 4.5, 1.5);
    cairo_fill(cr);
    cairo_move_to(cr, 5, 13);
    cairo_line_to(cr, 35, 13);
    cairo_line_to(cr, 32, 40);
    cairo_curve_to(cr, 31.8, 42, 30.5, 43, 29, 43);
    cairo_line_to(cr, 11, 43);
    cairo_curve_to(cr, 9.5, 43, 8.2, 42, 8, 40);
    cairo_close_path(cr);
    cairo_fill(cr);
    clear_mode(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (double x : {13.5, 20.0, 26.5}) {
      cairo_move_to(cr, x, 18);
      cairo_line_to(cr, x + (x - 20) * 0.08, 38);
    }
    cairo_stroke(cr);
  });
}

// Two arrows chasing each other round a circle.
Picture repeat_arrows(int size) {
  return draw(size, size, [&](cairo_t* cr) {
    double s = size / 50.0;
    cairo_scale(cr, s, s);
    const double cx = 25, cy = 25, r = 16.5;
    cairo_set_line_width(cr, size < 24 ? 6.5 : 5);
    for (double start : {200.0, 20.0}) {
      double a0 = start * M_PI / 180, a1 = (start + 125) * M_PI / 180;
      cairo_new_path(cr);
      cairo_arc(cr, cx, cy, r, a0, a1);
      cairo_stroke(cr);
      // arrow head at the end of the arc, pointing along it (clockwise)
      double ex = cx + r * std::cos(a1), ey = cy + r * std::sin(a1);
      double tx = -std::sin(a1), ty = std::cos(a1), nx = std::cos(a1), ny = std::sin(a1);
      double head = size < 24 ? 11 : 9, len = size < 24 ? 12 : 10;
      polygon(cr, {{ex + tx * len, ey + ty * len},
                   {ex + nx * head - tx * 1.5, ey + ny * head - ty * 1.5},
                   {ex - nx * head - tx * 1.5, ey - ny * head - ty * 1.5}});
      cairo_fill(cr);
    }
  });
}

Picture block_arrow(int w, int h, bool up) {
  return draw(w, h, [&](cairo_t* cr) {
    if (!up) {
      cairo_translate(cr, 0, h);
      cairo_scale(cr, 1, -1);
    }
    // pointing up: head in the top 15 rows, shaft below
    polygon(cr, {{w / 2.0, 0},
                 {static_cast<double>(w), 15},
                 {w / 2.0 + 6, 15},
                 {w / 2.0 + 6, static_cast<double>(h)},
                 {w / 2.0 - 6, static_cast<double>(h)},
                 {w / 2.0 - 6, 15},
                 {0, 15}});
    cairo_fill(cr);
  });
}

void person(cairo_t* cr, double cx, double top, double scale) {
  cairo_arc(cr, cx, top + 8.5 * scale, 8 * scale, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_translate(cr, cx, top + 40 * scale);
  cairo_scale(cr, 16 * scale, 18 * scale);
  cairo_arc(cr, 0, 0, 1, M_PI, 2 * M_PI);
  cairo_restore(cr);
  cairo_close_path(cr);
  cairo_fill(cr);
}

Picture subscribed() {
  return draw(40, 40, [](cairo_t* cr) { person(cr, 20, 0, 1.0); });
}

Picture transfer() {
  return draw(47, 40, [](cairo_t* cr) {
    person(cr, 15, 0, 1.0);
    cairo_rectangle(cr, 30, 19.5, 8, 5);
    cairo_fill(cr);
    polygon(cr, {{36, 12}, {47, 22}, {36, 32}});
    cairo_fill(cr);
  });
}

Picture reply_arrow() {
  return draw(20, 14, [](cairo_t* cr) {
    polygon(cr, {{0, 5}, {7, 0}, {7, 10}});
    cairo_fill(cr);
    cairo_set_line_width(cr, 2.5);
    cairo_move_to(cr, 6, 5);
    cairo_line_to(cr, 11, 5);
    cairo_curve_to(cr, 16, 5, 18.5, 8, 18.5, 14);
    cairo_stroke(cr);
  });
}

Picture home_icon() {
  return draw(56, 56, [](cairo_t* cr) {
    cairo_rectangle(cr, 37, 7, 6, 14);
    cairo_fill(cr);
    polygon(cr, {{28, 3}, {54, 27}, {47, 27}, {47, 53}, {9, 53}, {9, 27}, {2, 27}});
    cairo_fill(cr);
    clear_mode(cr);
    rounded_rect(cr, 22.5, 35, 11, 18.5, 1.5);
    cairo_fill(cr);
  });
}

Picture messaging_icon() {
  // A speech bubble with an open interior: the menu writes the count of new messages into it.
  return draw(56, 56, [](cairo_t* cr) {
    rounded_rect(cr, 2, 6, 52, 35, 10);
    cairo_fill(cr);
    polygon(cr, {{12, 38}, {26, 38}, {9, 52}});
    cairo_fill(cr);
    clear_mode(cr);
    rounded_rect(cr, 6.5, 10.5, 43, 26, 6);
    cairo_fill(cr);
  });
}

Picture reminder_icon() {
  // An alarm clock: two bells, a solid face with a thin rim line and marks at 12 and 6, and feet.
  // The menu writes the count of reminders in grey into the middle of the face, which stays
  // light there so that the count reads.
  return draw(56, 56, [](cairo_t* cr) {
    const double cx = 28, cy = 31;
    cairo_arc(cr, 11, 11, 8.5, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, 45, 11, 8.5, 0, 2 * M_PI);
    cairo_fill(cr);
    clear_mode(cr);
    cairo_arc(cr, cx, cy, 23.5, 0, 2 * M_PI);
    cairo_fill(cr);
    ink_mode(cr);
    cairo_arc(cr, cx, cy, 21.25, 0, 2 * M_PI);
    cairo_fill(cr);
    clear_mode(cr);
    cairo_set_line_width(cr, 1.25);
    cairo_arc(cr, cx, cy, 18, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, cx, cy - 17.5);
    cairo_line_to(cr, cx, cy - 14.5);
    cairo_move_to(cr, cx, cy + 17.5);
    cairo_line_to(cr, cx, cy + 14.5);
    cairo_stroke(cr);
    ink_mode(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 4);
    cairo_move_to(cr, 15, 47);
    cairo_line_to(cr, 10, 53);
    cairo_move_to(cr, 41, 47);
    cairo_line_to(cr, 46, 53);
    cairo_stroke(cr);
  });
}

Picture rooms_icon() {
  // A bed with a patient: headboard, head, blanket, frame and foot post.
  return draw(56, 56, [](cairo_t* cr) {
    rounded_rect(cr, 3, 5, 7, 47, 1.5);
    cairo_fill(cr);
    cairo_rectangle(cr, 3, 37, 50, 7);
    cairo_fill(cr);
    rounded_rect(cr, 46, 26, 7, 26, 1.5);
    cairo_fill(cr);
    cairo_arc(cr, 19, 27, 7, 0, 2 * M_PI);
    cairo_fill(cr);
    rounded_rect(cr, 29, 18, 15, 17, 4);
    cairo_fill(cr);
  });
}

Picture phonebook_icon() {
  // A contact book: cover with a person cut out, binder rings at the spine.
  return draw(56, 56, [](cairo_t* cr) {
    rounded_rect(cr, 11, 2, 40, 52, 5);
    cairo_fill(cr);
    clear_mode(cr);
    person(cr, 31, 12, 0.85);
    for (double y : {12.0, 26.0, 40.0}) {
      rounded_rect(cr, 4, y - 1, 14, 8, 2.5);
      cairo_fill(cr);
    }
    ink_mode(cr);
    for (double y : {12.0, 26.0, 40.0}) {
      rounded_rect(cr, 5, y + 1, 12, 4, 2);
      cairo_fill(cr);
    }
  });
}

}  // namespace

std::vector<Texture> app_textures(const Faces& faces, std::vector<Font>& fonts) {
  std::vector<Texture> t;
  auto add = [&](const std::string& name, int tw, int th, const Picture& p) {
    t.push_back(place(name, tw, th, true, p));
  };
  auto add_font = [&](const std::string& name) {
    Font f;
    t.push_back(font_strip(faces, name, f));
    fonts.push_back(f);
  };

  add("Tavimo-logo.raw", 256, 128, logo(faces));
  add("copyright.raw", 512, 32, notice(faces));
  std::vector<Picture> phases = phase_badges(faces);
  add("induction.raw", 64, 32, phases[0]);
  add("maintenance.raw", 64, 32, phases[1]);
  add("emergence.raw", 64, 32, phases[2]);
  add("empty.raw", 64, 32, phases[3]);

  // Overview column headers: one baseline 12 rows below their common top; SpO2 and EtCO2 reach lower
  // for their subscripts and are drawn that much lower.
  std::vector<Picture> heads = captions(faces, true, 0.92,
                                        {{55, 14, plain("Location")},
                                         {38, 14, plain("Phase")},
                                         {21, 14, plain("HR")},
                                         {33, 17, with_sub("SpO", "2")},
                                         {39, 16, with_sub("EtCO", "2")},
                                         {33, 14, plain("Alert")}},
                                        12, 16, false);
  add("location.raw", 64, 16, heads[0]);
  add("phase.raw", 64, 16, heads[1]);
  add("hr.raw", 32, 16, heads[2]);
  add("spo2.raw", 64, 32, heads[3]);
  add("etco2.raw", 64, 16, heads[4]);
  add("alert.raw", 64, 16, heads[5]);
  add("popup.raw", 32, 32, speech_bubble());

  std::vector<Picture> labels = value_labels(faces);
  const char* label_names[] = {"label_hr.raw",  "label_spo2.raw", "label_etco2.raw", "label_nibp.raw",
                               "label_art.raw", "label_temp.raw", "label_agent.raw"};
  for (size_t i = 0; i < labels.size(); ++i) add(label_names[i], labels[i].w > 32 ? 64 : 32, 32, labels[i]);

  add("edit.raw", 64, 64, pencil());
  add("delete.raw", 64, 64, trash_can());
  add("repeat.raw", 64, 64, repeat_arrows(50));
  add("repeat-small.raw", 16, 16, repeat_arrows(16));
  add("down-arrow.raw", 32, 32, block_arrow(30, 26, false));
  add("up-arrow.raw", 32, 32, block_arrow(30, 27, true));
  add("rooms-transfer.raw", 64, 64, transfer());
  add("rooms-subscribed.raw", 64, 64, subscribed());

  std::vector<Picture> cols =
      captions(faces, true, 0.92, {{33, 14, plain("From")}, {55, 17, plain("Message")}}, 12, 16, false);
  add("source.raw", 64, 16, cols[0]);
  add("message.raw", 64, 32, cols[1]);

  add_font("ascii24");
  add_font("ascii20");
  add_font("ascii16");
  add_font("ascii12");
  add("reply-arrow.raw", 32, 16, reply_arrow());
  add("home-icon.raw", 64, 64, home_icon());
  add("messaging-icon.raw", 64, 64, messaging_icon());
  add("reminder-icon.raw", 64, 64, reminder_icon());
  add("rooms-icon.raw", 64, 64, rooms_icon());
  add("phonebook-icon.raw", 64, 64, phonebook_icon());
  add_font("num24");
  add_font("num18");
  add_font("num40");
  return t;
}

}  // namespace imagegen
