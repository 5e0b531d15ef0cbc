/*
 * Keeps one line of text on stderr up to date by returning to its start and writing over it.
 * progress_begin must run first: it sets the clock, total and line length in the caller's Progress
 * that the other calls rely on. progress_update drops calls that come too soon, has progress_line
 * build the text and remembers its length for the next padding. progress_end clears the shown
 * flag, so later updates draw nothing.
 */
#include "cli/progress.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr int kBarWidth = 30;
constexpr double kRedrawSeconds = 0.2;

std::string clock_text(double seconds) {
    // Rounds to the nearest second before splitting, so 59.6 shows as 1:00 and not 0:60; 3725
    // shows as 1:02:05.
    long long s = static_cast<long long>(seconds + 0.5);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

}  // namespace

bool progress_terminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

std::string progress_rate(double per_second) {
    char text[32];
    if (per_second >= 1e6)
        std::snprintf(text, sizeof text, "%.2fM", per_second / 1e6);
    else if (per_second >= 1e4)
        std::snprintf(text, sizeof text, "%.0fk", per_second / 1e3);
    else
        std::snprintf(text, sizeof text, "%.0f", per_second);
    return text;
}

std::string progress_line(int64_t done, int64_t total, double seconds) {
    // A run of no steps counts as complete, which avoids dividing by zero.
    const double part = total > 0 ? double(done) / double(total) : 1.0;
    // Needs done between 0 and total, or one of the two lengths below would be negative. The
    // fraction is cut off: 52% of 30 is 15.6, giving 15 marks.
    const int filled = static_cast<int>(part * kBarWidth);
    std::string bar(size_t(filled), '#');
    bar.append(size_t(kBarWidth - filled), '.');
    char text[200];
    std::snprintf(text, sizeof text, "%3d%% [%s] %lld/%lld steps",
                  static_cast<int>(part * 100), bar.c_str(), static_cast<long long>(done),
                  static_cast<long long>(total));
    std::string line = text;
    if (done > 0 && seconds > 0) {
        const double rate = double(done) / seconds;
        line += "  " + progress_rate(rate) + " steps/s";
        if (done < total) line += "  " + clock_text(double(total - done) / rate) + " left";
    }
    return line;
}

void progress_begin(Progress *p, int64_t total, bool shown) {
    p->shown = shown;
    p->total = total;
    p->start = p->drawn = std::chrono::steady_clock::now();
    p->length = 0;
    // Forced, because drawn was set a moment ago and the time test would suppress the first line.
    progress_update(p, 0, true);
}

double progress_seconds(const Progress &p) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - p.start).count();
}

void progress_update(Progress *p, int64_t done, bool force) {
    if (!p->shown) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && std::chrono::duration<double>(now - p->drawn).count() < kRedrawSeconds) return;
    p->drawn = now;
    std::string line = progress_line(done, p->total, progress_seconds(*p));
    const size_t length = line.size();
    // Blanks cover the tail of a longer previous line; the length kept is the one without them, so
    // padding does not build up.
    if (length < p->length) line.append(p->length - length, ' ');
    p->length = length;
    std::fprintf(stderr, "\r%s", line.c_str());
    std::fflush(stderr);
}

void progress_end(Progress *p, const std::string &summary) {
    if (!p->shown) return;
    std::string line = summary;
    if (line.size() < p->length) line.append(p->length - line.size(), ' ');
    std::fprintf(stderr, "\r%s\n", line.c_str());
    std::fflush(stderr);
    p->shown = false;
}
