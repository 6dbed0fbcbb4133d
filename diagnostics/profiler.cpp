/*
 * Turns tick counts of the steady clock into formatted times and keeps named timers that can be
 * found by name. The code here reads and copies a timer's measured fields but does not take the
 * measurements. A profiler owns its timer collection, and each timer refers back to that
 * collection. Adding, clearing and renaming pass through the collection's Update to the profiler's
 * name index, which holds plain pointers to the timers. That index must therefore be refreshed
 * whenever timers come or go.
 */
#include "diagnostics/profiler.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "diagnostics/trace_text.h"

namespace {

std::once_flag g_clockOnce;
double g_secondsPerTick = 0.001;
std::int64_t g_clockStart = 0;

// How many of the unit make up one second; TicksToTimeUnit multiplies seconds by it.
double UnitFactor(TTimeUnit unit) {
    switch (unit) {
        case TTimeUnit::tuNanosecond: return 1e9;
        case TTimeUnit::tuMicrosecond: return 1e6;
        case TTimeUnit::tuMillisecond: return 1e3;
        case TTimeUnit::tuSecond: return 1.0;
        case TTimeUnit::tuMinute: return 1.0 / 60.0;
        case TTimeUnit::tuHour: return 1.0 / 3600.0;
    }
    return 1.0;
}

}  // namespace

void InitProfilerClock() {
    std::call_once(g_clockOnce, [] {
        using Clock = std::chrono::steady_clock;
        // The tick length comes from the clock's own period, so a nanosecond clock gives 1e-9.
        g_secondsPerTick = static_cast<double>(Clock::period::num) / static_cast<double>(Clock::period::den);
        g_clockStart = static_cast<std::int64_t>(Clock::now().time_since_epoch().count());
    });
}

double ProfilerSecondsPerTick() {
    InitProfilerClock();
    return g_secondsPerTick;
}

std::int64_t ProfilerTicksNow() {
    InitProfilerClock();
    return static_cast<std::int64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// With 1e-9 seconds per tick, 1500000 ticks in milliseconds are 1500000 * 1e-9 * 1000 = 1.5.
double TicksToTimeUnit(std::int64_t ticks, TTimeUnit unit) {
    return static_cast<double>(ticks) * ProfilerSecondsPerTick() * UnitFactor(unit);
}

const char* TimeUnitSuffix(TTimeUnit unit) {
    switch (unit) {
        case TTimeUnit::tuNanosecond: return "ns";
        case TTimeUnit::tuMicrosecond: return "us";
        case TTimeUnit::tuMillisecond: return "ms";
        case TTimeUnit::tuSecond: return "s";
        case TTimeUnit::tuMinute: return "m";
        case TTimeUnit::tuHour: return "h";
    }
    return "";
}

// Only the counts of "0" and "#" and the presence of a comma matter, not their positions. "###0.0"
// means at least one integer digit and exactly one decimal, so 2.25 becomes "2.3".
std::string FormatFloat(const std::string& format, double value) {
    const std::size_t dot = format.find('.');
    const std::string intPart = format.substr(0, dot);
    const std::string fracPart = dot == std::string::npos ? std::string() : format.substr(dot + 1);
    const int minInt = static_cast<int>(std::count(intPart.begin(), intPart.end(), '0'));
    const int reqFrac = static_cast<int>(std::count(fracPart.begin(), fracPart.end(), '0'));
    const int maxFrac = reqFrac + static_cast<int>(std::count(fracPart.begin(), fracPart.end(), '#'));
    const bool groups = intPart.find(',') != std::string::npos;

    // Round half away from zero at the last shown decimal.
    const double scale = std::pow(10.0, maxFrac);
    // Works on the absolute value; the sign is added at the end. Rounding here first matters
    // because printf alone would typically print the exact tie 2.25 as 2.2.
    const double rounded = std::round(std::fabs(value) * scale) / scale;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", maxFrac, rounded);
    std::string digits(buf);
    std::string ip = digits.substr(0, digits.find('.'));
    std::string fp = maxFrac > 0 ? digits.substr(digits.find('.') + 1) : std::string();
    while (static_cast<int>(fp.size()) > reqFrac && !fp.empty() && fp.back() == '0') fp.pop_back();
    // A pattern without a "0" before the point shows no leading zero: 0.5 under "#.##" gives ".5".
    if (ip == "0" && minInt == 0) ip.clear();
    while (static_cast<int>(ip.size()) < minInt) ip.insert(ip.begin(), '0');
    // Goes from right to left so that earlier insertions do not shift later positions: "1234567"
    // becomes "1234,567", then "1,234,567".
    if (groups)
        for (int i = static_cast<int>(ip.size()) - 3; i > 0; i -= 3) ip.insert(static_cast<std::size_t>(i), ",");
    std::string r = ip;
    if (!fp.empty()) r += "." + fp;
    if (r.empty()) r = "0";
    // Tests the rounded value, so -0.04 with one decimal prints as "0.0" and not "-0.0".
    const bool negative = value < 0 && rounded != 0;
    return negative ? "-" + r : r;
}

// ---- TProfilerTimer ----

TProfilerTimer::TProfilerTimer(TProfilerTimers& collection)
    : collection_(collection), name_("Timer #" + std::to_string(collection.Count() + 1)) {}

// The name is stored before Update, because the index files the timer under its current Name().
void TProfilerTimer::SetName(const std::string& name) {
    if (name == name_) return;
    name_ = name;
    collection_.Update(this);
}

// Ticks are copied but the unit is not, so the same measurement is shown in this timer's own unit.
void TProfilerTimer::Assign(const TProfilerTimer& source) {
    SetName(source.name_);
    DisplayFormat = source.DisplayFormat;
    First = source.First;
    Last = source.Last;
    MinAt = source.MinAt;
    Min = source.Min;
    MaxAt = source.MaxAt;
    Max = source.Max;
    Hits = source.Hits;
    Total = source.Total;
}

double TProfilerTimer::TotalValue() const { return TicksToTimeUnit(Total, TimeUnit); }
double TProfilerTimer::AvgValue() const { return Hits == 0 ? 0.0 : TotalValue() / Hits; }
double TProfilerTimer::FirstValue() const { return TicksToTimeUnit(First, TimeUnit); }
double TProfilerTimer::LastValue() const { return TicksToTimeUnit(Last, TimeUnit); }
double TProfilerTimer::MinValue() const { return TicksToTimeUnit(Min, TimeUnit); }
double TProfilerTimer::MaxValue() const { return TicksToTimeUnit(Max, TimeUnit); }

// Summary calls this with kinds 1 to 6 only; passing it another kind would recurse without end.
std::string TProfilerTimer::GetText(int kind) const {
    double v;
    switch (kind) {
        case 1: v = TotalValue(); break;
        case 2: v = AvgValue(); break;
        case 3: v = FirstValue(); break;
        case 4: v = LastValue(); break;
        case 5: v = MinValue(); break;
        case 6: v = MaxValue(); break;
        default: return Summary();
    }
    return FormatFloat(DisplayFormat, v) + " " + TimeUnitSuffix(TimeUnit);
}

std::string TProfilerTimer::Summary() const {
    // A profiler without a name gives a head such as "[.Timer #1] ".
    const std::string head = "[" + collection_.Owner().Name + "." + name_ + "] ";
    if (Hits == 0) return head + "No hits";
    if (Hits == 1) return head + "1 hit total " + GetText(1);
    return head + std::to_string(Hits) + " hits total " + GetText(1) + ", Avg: " + GetText(2) +
           ", First: " + GetText(3) + ", Last: " + GetText(4) + ", Min@" + std::to_string(MinAt) + ": " +
           GetText(5) + ", Max@" + std::to_string(MaxAt) + ": " + GetText(6);
}

// ---- TProfilerTimers ----

TProfilerTimer& TProfilerTimers::Add() {
    // The timer is constructed before it enters the list, so its Count() + 1 is its own position.
    // Held by unique_ptr, timers keep their addresses when the vector grows, which the index
    // pointers and returned references rely on.
    items_.push_back(std::make_unique<TProfilerTimer>(*this));
    TProfilerTimer& t = *items_.back();
    Update(nullptr);
    return t;
}

int TProfilerTimers::IndexOf(const TProfilerTimer& timer) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == &timer) return static_cast<int>(i);
    return -1;
}

void TProfilerTimers::Clear() {
    items_.clear();
    // Must follow the clear at once: until then the index points at destroyed timers. References
    // handed out by Add are invalid from here on.
    Update(nullptr);
}

void TProfilerTimers::Update(TProfilerTimer* item) { owner_.RebuildNameIndex(item); }

// ---- TProfiler ----

TProfiler::TProfiler() : timers_(std::make_unique<TProfilerTimers>(*this)) {}

TProfiler::~TProfiler() {
    // Runs before the members are destroyed, so the timers can still be summarised.
    if (AutoOutputDebug) DumpToDebugOutput();
}

void TProfiler::DoStartTimerEvent(TProfilerTimer& timer) {
    // Calling an empty std::function would throw, so an unset handler is skipped.
    if (OnTimerStart) OnTimerStart(*this, timer);
}

void TProfiler::DoStopTimerEvent(TProfilerTimer& timer) {
    if (OnTimerStop) OnTimerStop(*this, timer);
}

void TProfiler::DumpToDebugOutput() {
    for (int i = 0; i < timers_->Count(); ++i) {
        const std::string line = timers_->Items(i).Summary() + "\n";
        std::fputs(line.c_str(), stderr);
    }
}

void TProfiler::AddToIndex(const std::string& name, TProfilerTimer* timer) {
    const std::string key = AsciiLowerCase(name);
    // The search needs the index sorted by the same lower-cased key it compares; inserting at the
    // found position keeps it so.
    auto it = std::lower_bound(nameIndex_.begin(), nameIndex_.end(), key,
                               [](const auto& entry, const std::string& k) { return AsciiLowerCase(entry.first) < k; });
    // A timer whose name is taken gets no entry, so FindTimer returns the one filed first.
    if (it != nameIndex_.end() && AsciiLowerCase(it->first) == key) return;
    nameIndex_.insert(it, {name, timer});
}

void TProfiler::RebuildNameIndex(TProfilerTimer* item) {
    if (!item) {
        nameIndex_.clear();
        // Goes in collection order, so of two equal names the earlier timer is filed.
        for (int i = 0; i < timers_->Count(); ++i) AddToIndex(timers_->Items(i).Name(), &timers_->Items(i));
        return;
    }
    // Removal goes by pointer, since the entry still carries the old name after a rename.
    nameIndex_.erase(std::remove_if(nameIndex_.begin(), nameIndex_.end(),
                                    [item](const auto& entry) { return entry.second == item; }),
                     nameIndex_.end());
    AddToIndex(item->Name(), item);
}

TProfilerTimer* TProfiler::FindTimer(const std::string& name) const {
    const std::string key = AsciiLowerCase(name);
    for (const auto& entry : nameIndex_)
        if (AsciiLowerCase(entry.first) == key) return entry.second;
    return nullptr;
}
