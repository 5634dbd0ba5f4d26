// The plausible ranges of the vital signs as the screens show them: a value outside its range, not
// finite, or too wide for its column shows the mark NOT_AVAILABLE instead of any of its digits.
#pragma once

namespace tavimo {

// What a screen shows for a value that it cannot show truthfully.
inline constexpr const char* NOT_AVAILABLE = "?";

struct VitalRange {
  const char* key;
  int lo, hi;
};
inline constexpr VitalRange HR_RANGE{"hr", 0, 300};
inline constexpr VitalRange SPO2_RANGE{"spo2", 0, 100};
inline constexpr VitalRange CO2_RANGE{"co2_et", 0, 150};         // mmHg
inline constexpr VitalRange PRESSURE_RANGE{"pressure", 0, 300};  // mmHg, non-invasive and invasive
inline constexpr VitalRange TEMP_RANGE{"temp1", 0, 50};          // degrees Celsius
inline constexpr VitalRange AGENT_RANGE{"aa_et", 0, 30};         // per cent by volume

}  // namespace tavimo
