// The rows of an input pane's entry list, rebuilt from its entries and the stored values.
#include <string>
#include <vector>

#include "colour/colour.h"
#include "core/number.h"
#include "gui/frame/draw.h"
#include "gui/frame/keys.h"
#include "gui/frame/text.h"
#include "gui/frame/theme.h"
#include "gui/panes/inputentry.h"
#include "gui/panes/inputpane.h"
#include "gui/panes/inputpane_state.h"
#include "store/store.h"

namespace tavimo::inputpane {

namespace {

using namespace inputpane_detail;

bool is_image(const Value& v) { return is_list(v) && list_length(v) >= 7; }

// What a row draws beside its label: the option text of a choice index, a stored text or
// procedure, the arrows of a submenu, or the empty text.
Value shown_value(const Value& kind, const Value& type, const Value& value) {
  if (is_kind(kind, "submenu"))
    return glgui_builtin(value.truthy() ? "glgui_inputpane_downarrow.img" : "glgui_inputpane_rightarrow.img");
  if (is_kind(kind, "choice") && value.is_real()) {
    // An index without an option shows nothing.
    if (num_is_integer(value) && !num_is_negative(value) && type.is_pair()) {
      Value option = element(type.cdr(), value);
      if (option.truthy()) return option;
    }
    return Value("");
  }
  if (value.is_string() || value.is_procedure()) return value;
  return Value("");
}

// The override background of a row: the focus colour on the current entry (never on a submenu
// heading), a lighter grey under a label that starts with a space.
Value override_colour(bool selected, const Value& kind, const Value& label) {
  if (selected && !is_kind(kind, "submenu")) return tavimo::inputpane::focuscolor;
  if (label.is_string() && !label.str().empty() && label.str()[0] == U' ') return color_shade(White, Value(0.4));
  return Value(false);
}

Value shade_or(const Value& b, double factor) { return b.truthy() ? b : color_shade(White, Value(factor)); }

void separator(const Value& x, const Value& y, const Value& w) { glgui::draw_box(x, y, w, Value(2), LightGrey); }

// Row arguments (g id x y w h selected).
Value row(std::string name, std::function<void(std::span<const Value>)> draw) {
  return Value::procedure(std::move(name), 7, 7, [draw](std::span<const Value> a) {
    draw(a);
    return Value::void_();
  });
}

Value single_row(const Value& fnt, const Value& label, const Value& shown, bool selected, const Value& kind) {
  Value b = override_colour(selected, kind, label);
  bool full = is_kind(kind, "submenu") || (label.is_string() && label.str().empty());
  return row("inputpane:row", [=](std::span<const Value> a) {
    const Value &x = a[2], &y = a[3], &w = a[4], &h = a[5];
    if (full) {
      glgui::draw_box(x, y, w, h, shade_or(b, 0.25));
    } else {
      Value hw = w / 2;
      glgui::draw_box(x, y, hw, h, shade_or(b, 0.25));
      glgui::draw_box(x + hw, y, hw, h, shade_or(b, 0.2));
      glgui::draw_box(x + hw - 1, y, Value(2), h, Black);
    }
    Value bx = x + 5, bw = w - 10;
    if (label.is_string())
      glgui::draw_text_left(bx, y, bw, h, label, fnt, White);
    else if (is_image(label))
      glgui::draw_pixmap_left(bx, y, bw, h, label, White);
    if (shown.is_string())
      glgui::draw_text_right(bx, y, bw, h, shown, fnt, White);
    else if (shown.is_procedure())
      shown.call(a);
    else if (is_image(shown))
      glgui::draw_pixmap_right(bx, y, bw, h, shown, White);
    separator(x, y, w);
  });
}

Value label_line(const Value& fnt, const Value& label, bool selected, const Value& kind, const Value& text, bool first,
                 bool last, bool has_values) {
  Value b = override_colour(selected, kind, label);
  return row("inputpane:labelline", [=](std::span<const Value> a) {
    const Value &x = a[2], &y = a[3], &w = a[4], &h = a[5];
    glgui::draw_box(x, y, w, first ? h : h + 2, shade_or(b, 0.25));
    glgui::draw_text_left(x + 5, y, w - 10, h, text, fnt, White);
    if (last && !has_values) separator(x, y, w);
  });
}

Value value_line(const Value& fnt, const Value& label, bool selected, const Value& kind, const Value& text, bool first,
                 bool last) {
  Value b = override_colour(selected, kind, label);
  return row("inputpane:valueline", [=](std::span<const Value> a) {
    const Value &x = a[2], &y = a[3], &w = a[4], &h = a[5];
    glgui::draw_box(x, y, w, first ? h : h + 2, shade_or(b, 0.2));
    glgui::draw_text_right(x + 5, y, w - 5, h, text, fnt, White);
    if (last) separator(x, y, w);
  });
}

// The lines of a text wrapped to width; none for the empty text.
std::vector<Value> wrapped(const Value& text, const Value& width, const Value& fnt) {
  if (text.str().empty()) return {};
  return list_to_vector(string_split_width(text, width, fnt));
}

}  // namespace

namespace {

struct Rows {
  Value list, lut, ranges;
  int64_t count = 0;
};

// The rows of all listed entries, their label lines wrapped to label_width and their value lines
// to value_width.
Rows build_rows(const Value& src, const Value& store, const Value& w, const Value& fnt, const Value& current,
                const Value& label_width, const Value& value_width) {
  Value half = w / 2;
  ListBuilder rows, lut, ranges;
  int64_t i = 0;
  for (const Value* p = &src; p->is_pair(); p = &p->cdr()) {
    const Value& e = p->car();
    Value label = inputentry::label(e), id = inputentry::id(e), type = inputentry::type(e);
    Value cond = inputentry::cond(e);
    Value kind = inputentry::kind_of(type);
    bool listed = true;
    if (cond.is_string()) {
      Value c = store_ref(store, cond, Value(false));
      if (c.is_procedure()) c = c();
      listed = c.truthy();
    }
    Value value = store_ref(store, id, Value(false));
    Value shown = shown_value(kind, type, value);
    bool wrap = false;
    if (label.is_string() && shown.is_string()) {
      wrap =
          shown.str().empty() || glgui::stringwidth(label, fnt) > half - 8 || glgui::stringwidth(shown, fnt) > half - 7;
    }
    std::vector<Value> label_lines, value_lines;
    int64_t n = 1;
    if (wrap) {
      label_lines = wrapped(label, label_width, fnt);
      value_lines = wrapped(shown, value_width, fnt);
      n = static_cast<int64_t>(label_lines.size() + value_lines.size());
    }
    bool selected = Value(i) <= current && current < Value(i + n);
    if (!listed) continue;
    if (wrap) {
      for (size_t k = 0; k < label_lines.size(); k++)
        rows.push(label_line(fnt, label, selected, kind, label_lines[k], k == 0, k + 1 == label_lines.size(),
                             !value_lines.empty()));
      for (size_t k = 0; k < value_lines.size(); k++)
        rows.push(value_line(fnt, label, selected, kind, value_lines[k], k == 0, k + 1 == value_lines.size()));
    } else {
      rows.push(single_row(fnt, label, shown, selected, kind));
    }
    for (int64_t k = 0; k < n; k++) {
      lut.push(e);
      ranges.push(Value::cons(Value(i), Value(i + n - 1)));
    }
    i += n;
  }
  return {rows.finish(), lut.finish(), ranges.finish(), i};
}

}  // namespace

void makelist(const Value& g) {
  Value listw = pane(g, "InputPanelistw");
  Value src = pane(g, "InputPaneSrc");
  Value store = pane(g, "InputPaneStore");
  Value w = glgui_widget_get(g, listw, key::w);
  Value fnt = glgui_widget_get(g, listw, key::fnt);
  Value current = glgui_widget_get(g, listw, key::current);

  // Lines are wrapped to the width they are drawn in: the list draws its rows w wide, or w - 8
  // while its scroll bar shows; a label line takes the row less 10 pixels, a value line less 5
  // (and never more than w - 10). The bar shows unless the list hides it while all rows fit.
  auto for_row = [&](const Value& rw) {
    return build_rows(src, store, w, fnt, current, rw - 10, num_min(w - 10, rw - 5));
  };
  Rows r;
  if (glgui_widget_get(g, listw, key::autohidebar).truthy()) {
    r = for_row(w);
    Value h = glgui_widget_get(g, listw, key::h), dh = glgui_widget_get(g, listw, key::dh);
    if (Value(r.count) > num_floor(h / num_max(Value(1), dh))) r = for_row(w - 8);
  } else {
    r = for_row(w - 8);
  }
  glgui_widget_set(g, listw, key::list, r.list);
  glgui_widget_set(g, listw, key::lut, r.lut);
  glgui_widget_set(g, listw, key::ranges, r.ranges);
}

}  // namespace tavimo::inputpane
