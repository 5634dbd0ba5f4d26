// One room of the simulated suite: the patient in it (or none), the anaesthesia phase, the vital
// signs as they drift second by second, episodes that disturb them, and the trend history of the
// last half hour at 10 s intervals.
//
// An operating room cycles: empty, induction, maintenance, emergence, empty again. A recovery
// place ("P1" ...) only alternates between empty and occupied and always reports phase 0; its
// patients breathe on their own (no agent, no BIS, no gas analysis), and none has an arterial line.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>

#include "tools/velquor/random.h"

namespace tavimo::velquor {

inline constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// The trend sources, in the order the trend reply lists them.
inline constexpr int kTrendCount = 19;
extern const std::array<const char*, kTrendCount> kTrendSources;

enum class EpisodeKind {
  // alerts (priority 2)
  SpO2Low,
  Tachycardia,
  Bradycardia,
  Hypotension,
  Hypertension,
  EtCO2High,
  LeadsOff,
  // emergencies (priority 3)
  SevereHypotension,
  Desaturation,
  SevereBradycardia,
};
inline constexpr int kAlertKinds = 7;
inline constexpr int kEmergencyKinds = 3;

// The body of the message that announces an episode, and its priority.
const char* episode_body(EpisodeKind kind);
int episode_priority(EpisodeKind kind);

// The state of a room at one moment. Values the room does not have are NaN.
struct Readings {
  int phase = 0;  // 0 empty (always 0 on a recovery place), 1 induction, 2 maintenance, 3 emergence
  bool occupied = false;
  bool leads_off = false;  // ECG electrodes off: the heart rate comes from the pulse
  bool art_line = false;
  std::string agent;  // "SEV", "DES", "ISO" or "NONE" in an occupied operating room, else empty
  double hr_ecg = kMissing, pr = kMissing, spo2 = kMissing;
  double co2_kpa = kMissing, rr = kMissing;
  double art_sys = kMissing, art_dia = kMissing, art_mean = kMissing;
  double nibp_sys = kMissing, nibp_dia = kMissing, nibp_mean = kMissing;  // last cuff measurement
  double temp = kMissing, bis = kMissing;
  double o2_et = kMissing, o2_fi = kMissing, n2o_et = kMissing, n2o_fi = kMissing;
  double aa_et = kMissing, aa_fi = kMissing;

  // The heart rate the monitor shows and where it comes from: "ECG1", or "BP1" (arterial line)
  // or "PLETH" (pulse oximeter) while the ECG leads are off. NaN and nullptr in an empty room.
  double hr() const;
  const char* hr_source() const;
};

class Room {
 public:
  Room(std::string name, bool recovery, uint64_t seed);

  const std::string& name() const { return name_; }
  bool recovery() const { return recovery_; }

  // Puts the room at a random point of its cycle at time t.
  void init(double t);
  // Advances the room by one second, to time t (a whole second). Returns the phase entered during
  // the step, or -1 when the phase did not change.
  int step(double t);

  const Readings& readings() const { return r_; }

  // Enters `phase` at time t out of turn, admitting a patient into an empty room for phases 1..3
  // and discharging the patient for phase 0; the phase then lasts its usual while.
  void set_phase(int phase, double t);

  // Starts an episode of the given kind lasting `duration` seconds; false (and nothing changes)
  // when the room is empty, already in an episode, or cannot have this kind (a recovery place is
  // not ventilated, so it has no high etCO2).
  bool start_episode(EpisodeKind kind, double t, double duration);
  bool in_episode() const { return episode_.active; }
  EpisodeKind episode_kind() const { return episode_.kind; }

  // The 19 trend values recorded at the 10 s slot (time / 10), NaN where missing or not recorded.
  std::array<float, kTrendCount> trend_at(int64_t slot) const;

 private:
  struct Patient {
    double hr0, sys0, dia0, spo20, co20, rr0, bis0, mac, n2o, o2fi;
    bool art_line;
    std::string agent;
  };
  struct Episode {
    bool active = false;
    EpisodeKind kind = EpisodeKind::SpO2Low;
    double end = 0;
    double level = 0;  // the value the disturbed sign is drawn to
  };

  void admit(double t);
  void discharge();
  void enter_phase(int phase, double t);
  double phase_duration(int phase);
  void relax(double t);
  void record_trend(int64_t slot);

  std::string name_;
  bool recovery_;
  Rng rng_;
  Patient p_{};
  Readings r_;
  double phase_start_ = 0, phase_end_ = 0;
  double next_cuff_ = 0;
  Episode episode_;
  std::deque<std::pair<int64_t, std::array<float, kTrendCount>>> trend_;
};

}  // namespace tavimo::velquor
