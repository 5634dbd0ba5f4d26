/*
 * Simulates one room second by second. init places the room at a random point of its cycle; step
 * then moves the phase on whenever the time passes phase_end_, ends a finished episode, lets relax
 * pull every sign toward its targets for the phase, and records a trend row on each whole 10 s.
 * admit draws the patient's baselines into p_ and the arrival readings into r_, which relax then
 * drifts. start_episode overrides one target and speeds its drift until the episode ends. All
 * draws come from the room's own rng_, so one seed and one sequence of calls give the same
 * readings each run.
 */
#include "tools/velquor/room.h"

#include <algorithm>

namespace tavimo::velquor {

// The order must match the row indices record_trend fills, from "hr_ecg" at index 0 to "aa_fi" at
// index 18; reordering one without the other mislabels the trend reply.
const std::array<const char*, kTrendCount> kTrendSources = {
    "hr_ecg", "pr",  "spo2",  "co2_et", "nibp_sys", "nibp_dia", "nibp_mean", "p1_sys", "p1_dia", "p1_mean",
    "co2_rr", "bis", "temp1", "o2_et",  "o2_fi",    "n2o_et",   "n2o_fi",    "aa_et",  "aa_fi"};

namespace {

struct EpisodeText {
  const char* body;
  int priority;
};
// Indexed by the EpisodeKind value, so the entries must follow the enum's order: the first seven
// (kAlertKinds) have priority 2, the last three (kEmergencyKinds) have priority 3.
constexpr EpisodeText kEpisodes[] = {
    {"SpO2 low", 2},   {"Tachycardia", 2},   {"Bradycardia", 2},        {"Hypotension", 2},  {"Hypertension", 2},
    {"etCO2 high", 2}, {"ECG leads off", 2}, {"Severe hypotension", 3}, {"Desaturation", 3}, {"Severe bradycardia", 3}};

// 180 slots of 10 s each make 1800 s; record_trend drops the oldest row beyond this count.
constexpr int kTrendSlots = 180;  // half an hour of 10 s slots

// A missing value is stored as -32000.0f, the same value trend_at fills unrecorded slots with, so
// both look alike to the trend reply.
float trend_value(double v) { return std::isnan(v) ? -32000.0f : static_cast<float>(v); }

}  // namespace

const char* episode_body(EpisodeKind kind) { return kEpisodes[static_cast<int>(kind)].body; }
int episode_priority(EpisodeKind kind) { return kEpisodes[static_cast<int>(kind)].priority; }

// While the leads are off, the shown rate is the pulse rate pr, which relax keeps within a little
// noise of hr_ecg.
double Readings::hr() const {
  if (!occupied) return kMissing;
  return leads_off ? pr : hr_ecg;
}

// The source chosen here follows hr(): the pulse comes from the arterial line when the patient has
// one, else from the oximeter.
const char* Readings::hr_source() const {
  if (!occupied) return nullptr;
  if (!leads_off) return "ECG1";
  return art_line ? "BP1" : "PLETH";
}

Room::Room(std::string name, bool recovery, uint64_t seed) : name_(std::move(name)), recovery_(recovery), rng_(seed) {}

// Each call draws a new length in seconds from rng_. On a recovery place, phase 0 means empty (10
// to 40 min) and any other phase means occupied (30 to 90 min). In an operating room the phases
// last 5 to 20 min (empty), 5 to 15 (induction), 30 to 150 (maintenance) and 8 to 20 (emergence).
double Room::phase_duration(int phase) {
  if (recovery_) return phase == 0 ? rng_.uniform(600, 2400) : rng_.uniform(1800, 5400);
  switch (phase) {
    case 0:
      return rng_.uniform(300, 1200);
    case 1:
      return rng_.uniform(300, 900);
    case 2:
      return rng_.uniform(1800, 9000);
    default:
      return rng_.uniform(480, 1200);
  }
}

void Room::admit(double t) {
  // Four of the nine entries are SEV, so it is drawn with chance 4/9, DES and NONE with 2/9 each,
  // and ISO with 1/9.
  static const char* kAgents[] = {"SEV", "SEV", "SEV", "SEV", "DES", "DES", "ISO", "NONE", "NONE"};
  p_.hr0 = rng_.uniform(58, 88);
  p_.sys0 = rng_.uniform(112, 145);
  p_.dia0 = rng_.uniform(62, 86);
  p_.spo20 = rng_.uniform(95.5, 99.0);
  p_.co20 = rng_.uniform(4.6, 5.4);
  p_.rr0 = rng_.uniform(10, 14);
  p_.bis0 = rng_.uniform(38, 55);
  p_.art_line = !recovery_ && rng_.chance(0.45);
  p_.agent = recovery_ ? "" : kAgents[rng_.below(9)];
  if (p_.agent == "SEV")
    p_.mac = rng_.uniform(1.6, 2.2);
  else if (p_.agent == "DES")
    p_.mac = rng_.uniform(5.0, 6.5);
  else if (p_.agent == "ISO")
    p_.mac = rng_.uniform(0.9, 1.2);
  else
    p_.mac = 0;
  // A recovery patient never gets N2O. With N2O, the inspired O2 is what is left less 2, so n2o 55
  // gives o2fi 43.
  p_.n2o = (!recovery_ && rng_.chance(0.15)) ? rng_.uniform(50, 60) : 0;
  p_.o2fi = p_.n2o > 0 ? 100 - p_.n2o - 2 : rng_.uniform(40, 60);

  // The reset drops everything the previous patient left, such as the last cuff values. On a
  // recovery place, BIS and the gas values stay NaN, and relax never drifts them.
  r_ = Readings{};
  r_.occupied = true;
  r_.art_line = p_.art_line;
  r_.agent = p_.agent;
  // An awake patient arrives.
  r_.hr_ecg = p_.hr0 + 12;
  r_.pr = r_.hr_ecg;
  r_.spo2 = std::min(100.0, p_.spo20 - 1);
  r_.co2_kpa = 4.4;
  r_.rr = 15;
  r_.art_sys = p_.sys0 + 12;
  r_.art_dia = p_.dia0 + 6;
  // The mean pressure is the diastolic plus a third of the difference, so 130/70 gives 90.
  r_.art_mean = r_.art_dia + (r_.art_sys - r_.art_dia) / 3;
  r_.temp = rng_.uniform(36.3, 36.9);
  if (!recovery_) {
    r_.bis = 96;
    r_.o2_fi = 80;
    r_.o2_et = 76;
    r_.n2o_fi = 0;
    r_.n2o_et = 0;
    r_.aa_et = 0;
    r_.aa_fi = 0;
  }
  // The first cuff measurement comes one minute after admission.
  next_cuff_ = t + 60;
}

// Only the readings and the episode are cleared; p_ keeps the old patient until the next admit
// overwrites it.
void Room::discharge() {
  r_ = Readings{};
  episode_.active = false;
}

// A recovery place always reports phase 0, but its duration still comes from the phase passed in,
// so passing 1 gives an occupied length.
void Room::enter_phase(int phase, double t) {
  if (phase == 0) discharge();
  if (recovery_) {
    r_.phase = 0;
  } else {
    r_.phase = phase;
  }
  phase_start_ = t;
  phase_end_ = t + phase_duration(phase);
}

void Room::set_phase(int phase, double t) {
  // The patient is admitted first so that enter_phase starts the phase with one; a room that is
  // already occupied keeps its patient, and phase 0 discharges through enter_phase.
  if (phase > 0 && !r_.occupied) admit(t);
  enter_phase(phase, t);
}

void Room::init(double t) {
  // A room starts occupied with chance 0.5 on a recovery place and 0.8 in an operating room. An
  // occupied operating room starts in induction with chance 0.15, maintenance with 0.7 and
  // emergence with 0.15.
  bool occupied = rng_.chance(recovery_ ? 0.5 : 0.8);
  int phase = 0;
  if (occupied) {
    admit(t);
    if (!recovery_) {
      double u = rng_.uniform();
      phase = u < 0.15 ? 1 : (u < 0.85 ? 2 : 3);
    } else {
      phase = 1;  // the occupied half of a recovery place's cycle
    }
  }
  double d = phase_duration(phase);
  // The phase is backdated by a random share of its length, so it ends somewhere within d of t:
  // with d 600 and a draw of 0.25, it started at t-150 and ends at t+450.
  phase_start_ = t - rng_.uniform() * d;
  phase_end_ = phase_start_ + d;
  r_.phase = recovery_ ? 0 : phase;
  // Rooms found in maintenance or emergence start at the maintenance targets, so their history
  // shows no awake values mid-operation. Spreading the first cuff over 5 minutes keeps the rooms
  // from measuring together. A recovery place keeps the t+60 cuff time from admit.
  if (occupied && !recovery_) {
    // Skip the awake arrival: start from the targets of the phase.
    if (phase >= 2) {
      r_.hr_ecg = p_.hr0 - 6;
      r_.art_sys = p_.sys0 - 15;
      r_.art_dia = p_.dia0 - 8;
      r_.bis = p_.bis0;
      r_.aa_et = p_.mac;
      r_.aa_fi = p_.mac * 1.1;
      r_.o2_fi = p_.o2fi;
      r_.o2_et = p_.o2fi - 4;
      r_.n2o_fi = p_.n2o;
      r_.n2o_et = p_.n2o * 0.95;
      r_.co2_kpa = p_.co20;
      r_.rr = p_.rr0;
      r_.spo2 = std::min(100.0, p_.spo20 + 2);
      r_.pr = r_.hr_ecg;
    }
    next_cuff_ = t + rng_.uniform(0, 300);
  }
}

// The loop catches up on every phase end t has passed. Each transition starts at the old end, not
// at t, so phase lengths add up without drift. In an operating room, moving from 3 to 0 discharges
// and moving from 0 to 1 admits. Only the last phase entered is returned, and a recovery place
// always returns -1 because its reported phase stays 0.
int Room::step(double t) {
  int entered = -1;
  while (t >= phase_end_) {
    double at = phase_end_;
    if (recovery_) {
      if (r_.occupied) {
        enter_phase(0, at);
      } else {
        admit(at);
        r_.phase = 0;
        phase_start_ = at;
        phase_end_ = at + phase_duration(1);
      }
    } else {
      int next = (r_.phase + 1) % 4;
      if (next == 1) admit(at);
      enter_phase(next, at);
      entered = next;
    }
  }
  // The episode ends at the first step at or after its end time; relax then returns to the normal
  // targets.
  if (episode_.active && t >= episode_.end) episode_.active = false;
  if (r_.occupied) relax(t);
  int64_t whole = static_cast<int64_t>(std::floor(t));
  // A row is recorded only when the whole second is a multiple of 10: t 12340 gives slot 1234.
  if (whole % 10 == 0) record_trend(whole / 10);
  return entered;
}

// One second of drift: every sign moves a share of the way to its target, plus noise.
void Room::relax(double t) {
  // f is the share of the phase already passed, or 0 for a phase of no length. In induction, the
  // first 30 % uses awake targets and the first 20 % a BIS target of 95.
  const double f = phase_end_ > phase_start_ ? (t - phase_start_) / (phase_end_ - phase_start_) : 0;
  // bis_t starts as NaN and the gas targets as 0; the recovery branch leaves them so, since only
  // an operating room drifts those signs.
  double hr_t, sys_t, dia_t, spo2_t, co2_t, rr_t, bis_t = kMissing, aa_t = 0, o2_t = 0, n2o_t = 0, temp_t;
  if (recovery_) {
    hr_t = p_.hr0 + 5;
    sys_t = p_.sys0;
    dia_t = p_.dia0;
    spo2_t = p_.spo20;
    co2_t = 4.3;
    rr_t = 16;
    temp_t = 36.4;
  } else if (r_.phase == 1) {
    bool awake = f < 0.3;
    hr_t = p_.hr0 + (awake ? 10 : -3);
    sys_t = p_.sys0 + (awake ? 10 : -10);
    dia_t = p_.dia0 + (awake ? 5 : -6);
    spo2_t = std::min(100.0, p_.spo20 + 1.5);
    co2_t = 4.6;
    rr_t = 12;
    bis_t = f < 0.2 ? 95 : p_.bis0 + 5;
    aa_t = awake ? 0 : p_.mac;
    o2_t = 80;
    n2o_t = awake ? 0 : p_.n2o;
    temp_t = 36.4;
  } else if (r_.phase == 2) {
    hr_t = p_.hr0 - 6;
    sys_t = p_.sys0 - 15;
    dia_t = p_.dia0 - 8;
    spo2_t = std::min(100.0, p_.spo20 + 2);
    co2_t = p_.co20;
    rr_t = p_.rr0;
    bis_t = p_.bis0;
    aa_t = p_.mac;
    o2_t = p_.o2fi;
    n2o_t = p_.n2o;
    temp_t = 35.8;
  } else {
    hr_t = p_.hr0 + 8;
    sys_t = p_.sys0 + 8;
    dia_t = p_.dia0 + 4;
    spo2_t = std::min(100.0, p_.spo20 + 1);
    co2_t = p_.co20 + 0.6;
    rr_t = p_.rr0 + 4;
    bis_t = 85;
    aa_t = 0;
    o2_t = 80;
    n2o_t = 0;
    temp_t = 35.9;
  }

  // A fast flag cuts the time constant to 8 s, which closes about 93 % of the gap in 20 s
  // ((7/8)^20 ≈ 0.07), so an episode shows before its page goes out.
  double fast_hr = 0, fast_bp = 0, fast_spo2 = 0, fast_co2 = 0;
  // Reset every second, so the leads stay off only while a LeadsOff episode is active.
  r_.leads_off = false;
  if (episode_.active) {
    // The level is the target of the main sign, and the others follow from it: a hypotension level
    // of 80 gives a diastolic target of 44.
    const double v = episode_.level;
    switch (episode_.kind) {
      case EpisodeKind::SpO2Low:
        spo2_t = v;
        hr_t += 10;
        fast_spo2 = 1;
        break;
      case EpisodeKind::Tachycardia:
        hr_t = v;
        fast_hr = 1;
        break;
      case EpisodeKind::Bradycardia:
        hr_t = v;
        fast_hr = 1;
        break;
      case EpisodeKind::Hypotension:
        sys_t = v;
        dia_t = v * 0.55;
        fast_bp = 1;
        break;
      case EpisodeKind::Hypertension:
        sys_t = v;
        dia_t = v * 0.56;
        fast_bp = 1;
        break;
      case EpisodeKind::EtCO2High:
        co2_t = v;
        fast_co2 = 1;
        break;
      case EpisodeKind::LeadsOff:
        r_.leads_off = true;
        break;
      case EpisodeKind::SevereHypotension:
        sys_t = v;
        dia_t = v * 0.55;
        hr_t += 20;
        fast_bp = fast_hr = 1;
        break;
      case EpisodeKind::Desaturation:
        spo2_t = v;
        hr_t += 15;
        fast_spo2 = fast_hr = 1;
        break;
      case EpisodeKind::SevereBradycardia:
        hr_t = v;
        sys_t -= 25;
        dia_t -= 12;
        fast_hr = fast_bp = 1;
        break;
    }
  }

  // A sign that is still NaN jumps to its target, since NaN would otherwise stay NaN. Each call
  // then closes 1/tau of the gap and adds noise from one normal draw: x 100, target 70 and tau 60
  // move x by -0.5 before noise.
  auto drift = [&](double& x, double target, double tau, double noise) {
    if (std::isnan(x)) x = target;
    x += (target - x) / tau + noise * rng_.normal();
  };
  drift(r_.hr_ecg, hr_t, fast_hr ? 8 : 60, 0.5);
  r_.hr_ecg = std::clamp(r_.hr_ecg, 20.0, 220.0);
  // The pulse rate is not drifted on its own; it copies the clamped ECG rate with a little noise.
  r_.pr = r_.hr_ecg + 0.4 * rng_.normal();
  drift(r_.art_sys, sys_t, fast_bp ? 8 : 45, 0.6);
  drift(r_.art_dia, dia_t, fast_bp ? 8 : 45, 0.4);
  r_.art_sys = std::clamp(r_.art_sys, 40.0, 250.0);
  // The systolic is clamped first, so the diastolic can be held at least 10 below it.
  r_.art_dia = std::clamp(r_.art_dia, 20.0, r_.art_sys - 10);
  r_.art_mean = r_.art_dia + (r_.art_sys - r_.art_dia) / 3;
  drift(r_.spo2, spo2_t, fast_spo2 ? 8 : 30, 0.12);
  r_.spo2 = std::clamp(r_.spo2, 50.0, 100.0);
  drift(r_.co2_kpa, co2_t, fast_co2 ? 8 : 40, 0.02);
  r_.co2_kpa = std::clamp(r_.co2_kpa, 0.5, 9.0);
  drift(r_.rr, rr_t, 30, 0.08);
  r_.rr = std::clamp(r_.rr, 4.0, 40.0);
  drift(r_.temp, temp_t, 1800, 0.001);
  if (!recovery_) {
    drift(r_.bis, bis_t, r_.phase == 1 ? 40 : 60, 0.4);
    r_.bis = std::clamp(r_.bis, 0.0, 100.0);
    drift(r_.aa_et, aa_t, 120, 0.004);
    r_.aa_et = std::max(0.0, r_.aa_et);
    // While the end-tidal value is still below its target, the inspired value aims 30 % above the
    // target (wash-in); after that it aims 5 % above. A target of 0 gives 0 for both.
    drift(r_.aa_fi, aa_t > r_.aa_et ? aa_t * 1.3 : aa_t * 1.05, 40, 0.004);
    r_.aa_fi = std::max(0.0, r_.aa_fi);
    drift(r_.o2_fi, o2_t, 60, 0.1);
    drift(r_.o2_et, o2_t - 4, 90, 0.1);
    drift(r_.n2o_fi, n2o_t, 60, 0.05);
    drift(r_.n2o_et, n2o_t * 0.95, 90, 0.05);
    r_.n2o_fi = std::max(0.0, r_.n2o_fi);
    r_.n2o_et = std::max(0.0, r_.n2o_et);
  }

  // The cuff values come from the arterial values plus noise and are rounded. They are taken every
  // 2 minutes in induction and every 5 minutes otherwise, and between measurements they keep their
  // last values.
  if (t >= next_cuff_) {
    r_.nibp_sys = std::round(r_.art_sys + 4 * rng_.normal());
    r_.nibp_dia = std::round(r_.art_dia + 3 * rng_.normal());
    r_.nibp_mean = std::round(r_.nibp_dia + (r_.nibp_sys - r_.nibp_dia) / 3);
    next_cuff_ = t + (r_.phase == 1 ? 120 : 300);
  }
}

bool Room::start_episode(EpisodeKind kind, double t, double duration) {
  // These checks come before any draw, so a refused call uses no random numbers and leaves the
  // room's sequence as it was.
  if (!r_.occupied || episode_.active) return false;
  if (recovery_ && kind == EpisodeKind::EtCO2High) return false;
  double v = 0;
  switch (kind) {
    case EpisodeKind::SpO2Low:
      v = rng_.uniform(85, 89);
      break;
    case EpisodeKind::Tachycardia:
      v = rng_.uniform(125, 140);
      break;
    case EpisodeKind::Bradycardia:
      v = rng_.uniform(36, 42);
      break;
    case EpisodeKind::Hypotension:
      v = rng_.uniform(75, 85);
      break;
    case EpisodeKind::Hypertension:
      v = rng_.uniform(170, 190);
      break;
    case EpisodeKind::EtCO2High:
      v = rng_.uniform(6.8, 7.5);
      break;
    case EpisodeKind::LeadsOff:
      break;
    case EpisodeKind::SevereHypotension:
      v = rng_.uniform(55, 62);
      break;
    case EpisodeKind::Desaturation:
      v = rng_.uniform(72, 80);
      break;
    case EpisodeKind::SevereBradycardia:
      v = rng_.uniform(28, 34);
      break;
  }
  // LeadsOff keeps level 0, because relax does not read the level for that kind.
  episode_ = Episode{true, kind, t + duration, v};
  // A pressure alarm starts a cuff measurement.
  if (kind == EpisodeKind::Hypotension || kind == EpisodeKind::Hypertension || kind == EpisodeKind::SevereHypotension)
    next_cuff_ = std::min(next_cuff_, t + 15);
  return true;
}

// etCO2 is converted from kPa to mmHg by multiplying by 7.5, so 5.0 kPa becomes 37.5. The ECG rate
// is missing while the leads are off, and the P1 values exist only with an arterial line.
void Room::record_trend(int64_t slot) {
  const Readings& r = r_;
  std::array<float, kTrendCount> row;
  row[0] = trend_value(r.leads_off ? kMissing : r.hr_ecg);
  row[1] = trend_value(r.pr);
  row[2] = trend_value(r.spo2);
  row[3] = trend_value(r.co2_kpa * 7.5);
  row[4] = trend_value(r.nibp_sys);
  row[5] = trend_value(r.nibp_dia);
  row[6] = trend_value(r.nibp_mean);
  row[7] = trend_value(r.art_line ? r.art_sys : kMissing);
  row[8] = trend_value(r.art_line ? r.art_dia : kMissing);
  row[9] = trend_value(r.art_line ? r.art_mean : kMissing);
  row[10] = trend_value(r.rr);
  row[11] = trend_value(r.bis);
  row[12] = trend_value(r.temp);
  row[13] = trend_value(r.o2_et);
  row[14] = trend_value(r.o2_fi);
  row[15] = trend_value(r.n2o_et);
  row[16] = trend_value(r.n2o_fi);
  row[17] = trend_value(r.aa_et);
  row[18] = trend_value(r.aa_fi);
  // A slot no later than the last one is ignored, so slots stay strictly increasing, which
  // trend_at's search depends on.
  if (!trend_.empty() && trend_.back().first >= slot) return;
  trend_.emplace_back(slot, row);
  while (trend_.size() > kTrendSlots) trend_.pop_front();
}

// Out-of-range slots return the fill value. The search starts at slot minus the first slot, which
// is exact when no slots are missing: with the first slot 1000 and six rows, slot 1005 gives index
// 5. With gaps, the loops walk back or forward, and a slot never recorded returns the fill row.
std::array<float, kTrendCount> Room::trend_at(int64_t slot) const {
  std::array<float, kTrendCount> row;
  row.fill(-32000.0f);
  if (trend_.empty() || slot < trend_.front().first || slot > trend_.back().first) return row;
  // Slots are recorded in order, usually without gaps: look near the expected position first.
  size_t i = static_cast<size_t>(std::min<int64_t>(slot - trend_.front().first, trend_.size() - 1));
  while (i > 0 && trend_[i].first > slot) --i;
  while (i + 1 < trend_.size() && trend_[i].first < slot) ++i;
  if (trend_[i].first == slot) row = trend_[i].second;
  return row;
}

}  // namespace tavimo::velquor
