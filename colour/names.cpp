#include "colour/names.h"

#include <cstdint>
#include <iterator>

#include "colour/colour.h"
#include "colour/startup.h"

namespace tavimo {

namespace {

constexpr uint32_t kLiterals[] = {
#define TAVIMO_LITERAL(name, literal) literal,
    TAVIMO_NAMED_COLOURS(TAVIMO_LITERAL)
#undef TAVIMO_LITERAL
};
constexpr size_t kCount = std::size(kLiterals);

// The names refer into this array, so callers can read them but only colour_init() sets them.
Value slots[kCount];

enum : size_t {
#define TAVIMO_INDEX(name, literal) name##_index,
  TAVIMO_NAMED_COLOURS(TAVIMO_INDEX)
#undef TAVIMO_INDEX
};

}  // namespace

#define TAVIMO_DEFINE_COLOUR(name, literal) const Value& name = slots[name##_index];
TAVIMO_NAMED_COLOURS(TAVIMO_DEFINE_COLOUR)
#undef TAVIMO_DEFINE_COLOUR

namespace color {
void define_names() {
  for (size_t i = 0; i < kCount; ++i) slots[i] = shuffle(Value(static_cast<long long>(kLiterals[i])));
}
}  // namespace color

}  // namespace tavimo
