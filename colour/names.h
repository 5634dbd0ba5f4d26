// The named colours: 144 opaque colour values, bound once by colour_init() and never changed.
// These are the X Window System colour names, so `Gray` is (190, 190, 190), `Green` (0, 255, 0),
// `Maroon` (176, 48, 96) and `Purple` (160, 32, 240); the Gray/Grey spellings and Navy/NavyBlue
// name the same values.
#pragma once

#include "core/value.h"

// X(name, literal) for every named colour in alphabetical order; the literal is 0xRRGGBBAA.
#define TAVIMO_NAMED_COLOURS(X)       \
  X(AliceBlue, 0xF0F8FFFF)            \
  X(AntiqueWhite, 0xFAEBD7FF)         \
  X(Aquamarine, 0x7FFFD4FF)           \
  X(Azure, 0xF0FFFFFF)                \
  X(Beige, 0xF5F5DCFF)                \
  X(Bisque, 0xFFE4C4FF)               \
  X(Black, 0x000000FF)                \
  X(BlanchedAlmond, 0xFFEBCDFF)       \
  X(Blue, 0x0000FFFF)                 \
  X(BlueViolet, 0x8A2BE2FF)           \
  X(Brown, 0xA52A2AFF)                \
  X(Burlywood, 0xDEB887FF)            \
  X(CadetBlue, 0x5F9EA0FF)            \
  X(Chartreuse, 0x7FFF00FF)           \
  X(Chocolate, 0xD2691EFF)            \
  X(Coral, 0xFF7F50FF)                \
  X(CornflowerBlue, 0x6495EDFF)       \
  X(Cornsilk, 0xFFF8DCFF)             \
  X(Cyan, 0x00FFFFFF)                 \
  X(DarkBlue, 0x00008BFF)             \
  X(DarkCyan, 0x008B8BFF)             \
  X(DarkGoldenrod, 0xB8860BFF)        \
  X(DarkGray, 0xA9A9A9FF)             \
  X(DarkGreen, 0x006400FF)            \
  X(DarkGrey, 0xA9A9A9FF)             \
  X(DarkKhaki, 0xBDB76BFF)            \
  X(DarkMagenta, 0x8B008BFF)          \
  X(DarkOliveGreen, 0x556B2FFF)       \
  X(DarkOrange, 0xFF8C00FF)           \
  X(DarkOrchid, 0x9932CCFF)           \
  X(DarkRed, 0x8B0000FF)              \
  X(DarkSalmon, 0xE9967AFF)           \
  X(DarkSeaGreen, 0x8FBC8FFF)         \
  X(DarkSlateBlue, 0x483D8BFF)        \
  X(DarkSlateGray, 0x2F4F4FFF)        \
  X(DarkSlateGrey, 0x2F4F4FFF)        \
  X(DarkTurquoise, 0x00CED1FF)        \
  X(DarkViolet, 0x9400D3FF)           \
  X(DeepPink, 0xFF1493FF)             \
  X(DeepSkyBlue, 0x00BFFFFF)          \
  X(DimGray, 0x696969FF)              \
  X(DimGrey, 0x696969FF)              \
  X(DodgerBlue, 0x1E90FFFF)           \
  X(Firebrick, 0xB22222FF)            \
  X(FloralWhite, 0xFFFAF0FF)          \
  X(ForestGreen, 0x228B22FF)          \
  X(Gainsboro, 0xDCDCDCFF)            \
  X(GhostWhite, 0xF8F8FFFF)           \
  X(Gold, 0xFFD700FF)                 \
  X(Goldenrod, 0xDAA520FF)            \
  X(Gray, 0xBEBEBEFF)                 \
  X(Green, 0x00FF00FF)                \
  X(GreenYellow, 0xADFF2FFF)          \
  X(Grey, 0xBEBEBEFF)                 \
  X(Honeydew, 0xF0FFF0FF)             \
  X(HotPink, 0xFF69B4FF)              \
  X(IndianRed, 0xCD5C5CFF)            \
  X(Indigo, 0x4B0082FF)               \
  X(Ivory, 0xFFFFF0FF)                \
  X(Khaki, 0xF0E68CFF)                \
  X(Lavender, 0xE6E6FAFF)             \
  X(LavenderBlush, 0xFFF0F5FF)        \
  X(LawnGreen, 0x7CFC00FF)            \
  X(LemonChiffon, 0xFFFACDFF)         \
  X(LightBlue, 0xADD8E6FF)            \
  X(LightCoral, 0xF08080FF)           \
  X(LightCyan, 0xE0FFFFFF)            \
  X(LightGoldenrod, 0xEEDD82FF)       \
  X(LightGoldenrodYellow, 0xFAFAD2FF) \
  X(LightGray, 0xD3D3D3FF)            \
  X(LightGreen, 0x90EE90FF)           \
  X(LightGrey, 0xD3D3D3FF)            \
  X(LightPink, 0xFFB6C1FF)            \
  X(LightSalmon, 0xFFA07AFF)          \
  X(LightSeaGreen, 0x20B2AAFF)        \
  X(LightSkyBlue, 0x87CEFAFF)         \
  X(LightSlateBlue, 0x8470FFFF)       \
  X(LightSlateGray, 0x778899FF)       \
  X(LightSlateGrey, 0x778899FF)       \
  X(LightSteelBlue, 0xB0C4DEFF)       \
  X(LightYellow, 0xFFFFE0FF)          \
  X(LimeGreen, 0x32CD32FF)            \
  X(Linen, 0xFAF0E6FF)                \
  X(Magenta, 0xFF00FFFF)              \
  X(Maroon, 0xB03060FF)               \
  X(MediumAquamarine, 0x66CDAAFF)     \
  X(MediumBlue, 0x0000CDFF)           \
  X(MediumOrchid, 0xBA55D3FF)         \
  X(MediumPurple, 0x9370DBFF)         \
  X(MediumSeaGreen, 0x3CB371FF)       \
  X(MediumSlateBlue, 0x7B68EEFF)      \
  X(MediumSpringGreen, 0x00FA9AFF)    \
  X(MediumTurquoise, 0x48D1CCFF)      \
  X(MediumVioletRed, 0xC71585FF)      \
  X(MidnightBlue, 0x191970FF)         \
  X(MintCream, 0xF5FFFAFF)            \
  X(MistyRose, 0xFFE4E1FF)            \
  X(Moccasin, 0xFFE4B5FF)             \
  X(NavajoWhite, 0xFFDEADFF)          \
  X(Navy, 0x000080FF)                 \
  X(NavyBlue, 0x000080FF)             \
  X(OldLace, 0xFDF5E6FF)              \
  X(OliveDrab, 0x6B8E23FF)            \
  X(Orange, 0xFFA500FF)               \
  X(OrangeRed, 0xFF4500FF)            \
  X(Orchid, 0xDA70D6FF)               \
  X(PaleGoldenrod, 0xEEE8AAFF)        \
  X(PaleGreen, 0x98FB98FF)            \
  X(PaleTurquoise, 0xAFEEEEFF)        \
  X(PaleVioletRed, 0xDB7093FF)        \
  X(PapayaWhip, 0xFFEFD5FF)           \
  X(PeachPuff, 0xFFDAB9FF)            \
  X(Peru, 0xCD853FFF)                 \
  X(Pink, 0xFFC0CBFF)                 \
  X(Plum, 0xDDA0DDFF)                 \
  X(PowderBlue, 0xB0E0E6FF)           \
  X(Purple, 0xA020F0FF)               \
  X(Red, 0xFF0000FF)                  \
  X(RosyBrown, 0xBC8F8FFF)            \
  X(RoyalBlue, 0x4169E1FF)            \
  X(SaddleBrown, 0x8B4513FF)          \
  X(Salmon, 0xFA8072FF)               \
  X(SandyBrown, 0xF4A460FF)           \
  X(SeaGreen, 0x2E8B57FF)             \
  X(Seashell, 0xFFF5EEFF)             \
  X(Sienna, 0xA0522DFF)               \
  X(SkyBlue, 0x87CEEBFF)              \
  X(SlateBlue, 0x6A5ACDFF)            \
  X(SlateGray, 0x708090FF)            \
  X(SlateGrey, 0x708090FF)            \
  X(Snow, 0xFFFAFAFF)                 \
  X(SpringGreen, 0x00FF7FFF)          \
  X(SteelBlue, 0x4682B4FF)            \
  X(Tan, 0xD2B48CFF)                  \
  X(Thistle, 0xD8BFD8FF)              \
  X(Tomato, 0xFF6347FF)               \
  X(Turquoise, 0x40E0D0FF)            \
  X(Violet, 0xEE82EEFF)               \
  X(VioletRed, 0xD02090FF)            \
  X(Wheat, 0xF5DEB3FF)                \
  X(White, 0xFFFFFFFF)                \
  X(WhiteSmoke, 0xF5F5F5FF)           \
  X(Yellow, 0xFFFF00FF)               \
  X(YellowGreen, 0x9ACD32FF)

namespace tavimo {

// Each name is declared as a reference to a const Value rather than as a Value. The definitions in
// colour/names.cpp bind every name to its own element of an internal array, and that binding
// happens at static initialisation, so a name can be used from any translation unit without
// initialisation-order concerns. The colour itself only appears once colour_init() has run
// define_names(); before that, reading a name gives the array element's default Value.
#define TAVIMO_DECLARE_COLOUR(name, literal) extern const Value& name;
// Expands once per X(...) entry and ignores the literal. The array of literals, the index
// enumeration and the definitions in names.cpp expand from the same list, so adding or removing
// one entry keeps positions aligned everywhere. Same-valued spellings such as Gray and Grey still
// get separate slots that hold equal values.
TAVIMO_NAMED_COLOURS(TAVIMO_DECLARE_COLOUR)
#undef TAVIMO_DECLARE_COLOUR

}  // namespace tavimo
