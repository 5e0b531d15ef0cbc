// When the Statistics window updates and when it measures, decided from a steady clock in
// seconds. Platform-free, so the benchmark runs the window's own rule.
//
// The window updates after a training batch at most 10 times a second. It measures the map
// on such an update only when the last measurement took no more than a tenth of the time
// that has passed since it ended: measuring then never takes more than 1/11 of the wall
// time, so training (batches, redraws and the delays between them) runs at least 90 % as
// fast as without the window.
#pragma once

constexpr double kStatsUpdateSeconds = 0.1;
constexpr double kStatsMeasureShare = 0.1;

struct StatsSchedule {
    bool updated = false;       // any update yet
    double last_update = 0;     // when the last update was
    bool measured = false;      // any measurement yet
    double measure_end = 0;     // when the last measurement ended
    double measure_seconds = 0; // how long it took
};

// Whether a batch that ended at `now` should update the window.
inline bool stats_update_due(const StatsSchedule &s, double now) {
    return !s.updated || now - s.last_update >= kStatsUpdateSeconds;
}

// Whether an update at `now` may measure the map.
inline bool stats_measure_due(const StatsSchedule &s, double now) {
    return !s.measured || s.measure_seconds <= kStatsMeasureShare * (now - s.measure_end);
}

inline void stats_note_update(StatsSchedule *s, double now) {
    s->updated = true;
    s->last_update = now;
}

// A measurement ran from `start` to `end`.
inline void stats_note_measure(StatsSchedule *s, double start, double end) {
    s->measured = true;
    s->measure_end = end;
    s->measure_seconds = end - start;
}
