#pragma once
// A small profiler: named timers with hit counts and tick totals, their
// values in a chosen time unit, and one summary line per timer.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

enum class TTimeUnit { tuNanosecond, tuMicrosecond, tuMillisecond, tuSecond, tuMinute, tuHour };

// Chooses the profiler clock once (later calls do nothing).
void InitProfilerClock();
// Seconds per tick of the profiler clock.
double ProfilerSecondsPerTick();
// The profiler clock's current tick count.
std::int64_t ProfilerTicksNow();
// ticks x seconds per tick x factor of the unit.
double TicksToTimeUnit(std::int64_t ticks, TTimeUnit unit);
// The unit's suffix: "ns", "us", "ms", "s", "m", "h".
const char* TimeUnitSuffix(TTimeUnit unit);
// Formats like the classic float patterns: "0" a digit always shown, "#" a
// digit shown when needed, "." the decimal point, "," thousands groups.
std::string FormatFloat(const std::string& format, double value);

class TProfiler;
class TProfilerTimers;

class TProfilerTimer {
public:
    explicit TProfilerTimer(TProfilerTimers& collection);

    const std::string& Name() const { return name_; }
    // Stores a new name and tells the collection, which updates the index.
    void SetName(const std::string& name);

    // Copies name (through SetName), format and measured values; not the unit.
    void Assign(const TProfilerTimer& source);

    std::int64_t First = 0;
    std::int64_t Last = 0;
    std::int64_t Min = 0;
    std::uint32_t MinAt = 0;
    std::int64_t Max = 0;
    std::uint32_t MaxAt = 0;
    std::uint32_t Hits = 0;
    std::int64_t Total = 0;
    TTimeUnit TimeUnit = TTimeUnit::tuMillisecond;
    std::string DisplayFormat = "###0.0";

    // Values in the timer's unit; Avg is 0 without hits.
    double TotalValue() const;
    double AvgValue() const;
    double FirstValue() const;
    double LastValue() const;
    double MinValue() const;
    double MaxValue() const;

    // 1 Total, 2 Avg, 3 First, 4 Last, 5 Min, 6 Max (value, blank, unit
    // suffix); any other kind gives the summary.
    std::string GetText(int kind) const;
    std::string Summary() const;

    TProfilerTimers& Collection() const { return collection_; }

private:
    TProfilerTimers& collection_;
    std::string name_;
};

class TProfilerTimers {
public:
    explicit TProfilerTimers(TProfiler& owner) : owner_(owner) {}
    TProfilerTimers(const TProfilerTimers&) = delete;
    TProfilerTimers& operator=(const TProfilerTimers&) = delete;

    // A new timer named "Timer #" + its 1-based position.
    TProfilerTimer& Add();
    int Count() const { return static_cast<int>(items_.size()); }
    TProfilerTimer& Items(int index) const { return *items_.at(static_cast<std::size_t>(index)); }
    int IndexOf(const TProfilerTimer& timer) const;
    void Clear();

    TProfiler& Owner() const { return owner_; }
    // Every change of an item (or, with none, of the whole collection).
    void Update(TProfilerTimer* item);

private:
    TProfiler& owner_;
    std::vector<std::unique_ptr<TProfilerTimer>> items_;
};

using TProfilerNotifyEvent = std::function<void(TProfiler& sender, TProfilerTimer& timer)>;

class TProfiler {
public:
    TProfiler();
    virtual ~TProfiler();
    TProfiler(const TProfiler&) = delete;
    TProfiler& operator=(const TProfiler&) = delete;

    // The component name ('' for the global instance).
    std::string Name;
    bool AutoOutputDebug = true;
    TProfilerTimers& Timers() { return *timers_; }
    TProfilerNotifyEvent OnTimerStart;
    TProfilerNotifyEvent OnTimerStop;

    virtual void DoStartTimerEvent(TProfilerTimer& timer);
    virtual void DoStopTimerEvent(TProfilerTimer& timer);

    // Writes every timer's summary to the debug output (stderr).
    void DumpToDebugOutput();
    // With none: rebuild the index from all timers; else re-file that timer.
    void RebuildNameIndex(TProfilerTimer* item);
    // The timer filed under the name (ASCII case ignored), or none.
    TProfilerTimer* FindTimer(const std::string& name) const;

private:
    void AddToIndex(const std::string& name, TProfilerTimer* timer);

    std::unique_ptr<TProfilerTimers> timers_;
    // Sorted by name without regard to case; an existing name wins.
    std::vector<std::pair<std::string, TProfilerTimer*>> nameIndex_;
};
