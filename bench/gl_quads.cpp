// One frame of 200 textured, coloured, blended quads drawn offscreen through glCoreTextureDraw,
// beside the same frame drawn with raw GL client arrays (one draw per quad, positions computed
// up front), in the same run. Each frame ends with glFinish, so the time is the whole frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/gl_core.h"
#include "platform/gl_draw.h"
#include "platform/gl_texture.h"
#include "platform/ws.h"

namespace {

using namespace tavimo;

constexpr int W = 320, H = 480, QUADS = 200, TEXTURES = 4, TS = 32;

struct Quad {
  float x, y, w, h;
  uint8_t r, g, b, a;
  int texture;
};

std::vector<Quad> quads;
std::vector<Value> textures;    // registry indices
std::vector<GLuint> raw_names;  // the raw path's own texture objects

std::vector<uint8_t> glyph(int k) {  // an anti-aliased disc, a different size per texture
  std::vector<uint8_t> px(TS * TS);
  const double rad = 8.0 + 2.0 * k;
  for (int y = 0; y < TS; y++)
    for (int x = 0; x < TS; x++) {
      double d = std::hypot(x + 0.5 - TS / 2.0, y + 0.5 - TS / 2.0);
      double c = std::clamp(rad + 0.5 - d, 0.0, 1.0);
      px[y * TS + x] = static_cast<uint8_t>(c * 255);
    }
  return px;
}

bool setup() {
  if (!ws_open(WsFace::Offscreen) || !ws_register_class("DizozurClass", [](const WsMessage&) {}) ||
      !ws_create_window("Tavimo", W, H, false)) {
    std::fprintf(stderr, "gl_quads: %s\n", ws_last_error().c_str());
    return false;
  }
  glCore::drawing_size = [] { return std::pair<double, double>(W, H); };
  for (int k = 0; k < TEXTURES; k++) {
    auto px = glyph(k);
    textures.push_back(glCoreTextureCreate(TS, TS, Value::u8vector(px)));
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, TS, TS, 0, GL_ALPHA, GL_UNSIGNED_BYTE, px.data());
    raw_names.push_back(name);
  }
  for (int i = 0; i < QUADS; i++) {  // a 10 x 20 grid of overlapping quads
    Quad q;
    q.x = static_cast<float>((i % 10) * 32 - 4);
    q.y = static_cast<float>((i / 10) * 24 - 4);
    q.w = 40;
    q.h = 32;
    q.r = static_cast<uint8_t>(i * 37);
    q.g = static_cast<uint8_t>(255 - i);
    q.b = static_cast<uint8_t>(i * 11);
    q.a = static_cast<uint8_t>(128 + i % 128);
    q.texture = i * TEXTURES / QUADS;  // runs of 50 quads share a texture
    quads.push_back(q);
  }
  return true;
}

void glcore_frame() {
  glCoreInit();
  for (const Quad& q : quads) {
    glCoreColor(Value(static_cast<long long>(q.r | (q.g << 8) | (q.b << 16) | (q.a << 24))));
    glCoreTextureDraw(q.x, q.y, q.w, q.h, textures[q.texture], 0.0, 0.0, 1.0, 1.0, 0.0);
  }
  glCore::flush();
  glFinish();
}

void BM_GlCoreTextureDraw(benchmark::State& state) {
  glCore::needsinit = true;
  for (auto _ : state) glcore_frame();
}
BENCHMARK(BM_GlCoreTextureDraw)->Unit(benchmark::kMicrosecond);

std::vector<float> raw_v, raw_t;
std::vector<uint8_t> raw_c;

// The same GL state as the glCore frame, and the quads' arrays, set up once.
void raw_setup() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, W, 0, H, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (raw_v.empty()) {
    for (const Quad& q : quads) {
      raw_v.insert(raw_v.end(), {q.x, q.y + q.h, q.x + q.w, q.y + q.h, q.x, q.y, q.x + q.w, q.y});
      raw_t.insert(raw_t.end(), {0, 1, 1, 1, 0, 0, 1, 0});
      for (int k = 0; k < 4; k++) raw_c.insert(raw_c.end(), {q.r, q.g, q.b, q.a});
    }
  }
  glVertexPointer(2, GL_FLOAT, 0, raw_v.data());
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, raw_c.data());
  glTexCoordPointer(2, GL_FLOAT, 0, raw_t.data());
}

void raw_frame() {
  glClear(GL_COLOR_BUFFER_BIT);
  GLuint bound = 0;
  for (int i = 0; i < QUADS; i++) {
    GLuint name = raw_names[quads[i].texture];
    if (name != bound) glBindTexture(GL_TEXTURE_2D, bound = name);
    glDrawArrays(GL_TRIANGLE_STRIP, 4 * i, 4);
  }
  glFinish();
}

void BM_RawClientArrays(benchmark::State& state) {
  raw_setup();
  for (auto _ : state) raw_frame();
}
BENCHMARK(BM_RawClientArrays)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per frame to print their ratio.
class Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

// Frames of the two kinds alternately, so that a change in the machine's load weighs on both;
// the median frame time of each.
std::pair<double, double> interleaved(int frames) {
  using clock = std::chrono::steady_clock;
  std::vector<double> core, raw;
  // The raw frame sets the same GL state as the layer's frame start, and every frame start forgets
  // the bound texture, so the two kinds of frame can follow each other without a rebuild.
  glCore::needsinit = true;
  for (int i = 0; i < frames; i++) {
    auto t0 = clock::now();
    glcore_frame();
    auto t1 = clock::now();
    raw_setup();
    raw_frame();
    auto t2 = clock::now();
    core.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    raw.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
  }
  auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  return {median(core), median(raw)};
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!setup()) return 1;
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto core = reporter.times.find("BM_GlCoreTextureDraw");
  auto raw = reporter.times.find("BM_RawClientArrays");
  if (core != reporter.times.end() && raw != reporter.times.end() && raw->second > 0)
    std::printf("separate runs: glCoreTextureDraw / raw GL client arrays = %.2fx\n", core->second / raw->second);
  auto [c, r] = interleaved(500);
  std::printf(
      "interleaved, median of 500 frames each: glCoreTextureDraw %.0f us, raw GL client arrays "
      "%.0f us per frame: %.2fx (goal: at most 1.5x)\n",
      c, r, c / r);
  // Both ways must draw the same frame.
  glcore_frame();
  auto a = ws_read_pixels(0, 0, W, H);
  raw_setup();
  raw_frame();
  auto b = ws_read_pixels(0, 0, W, H);
  int diff = 0;
  for (size_t i = 0; i < a.size(); i++) diff = std::max(diff, std::abs(a[i] - b[i]));
  std::printf("largest channel difference between the two frames: %d\n", diff);
  benchmark::Shutdown();
  ws_close();
  return 0;
}
