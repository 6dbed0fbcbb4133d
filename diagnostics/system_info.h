#pragma once
// The system information block that heads every error report and the trace
// text: 14 labelled lines (value from column 18), then the reporter's extra
// information when there is any. Every value that cannot be read is empty.

#include <cstdint>
#include <string>
#include <string_view>

#include "diagnostics/trace_time.h"

// Stores ProgramStartTime (local time, for the uptime line); called at
// program start right after developer mode. Later calls do nothing.
void InitSystemInfo();
// The stored start time (0 before InitSystemInfo).
TTraceDateTime ProgramStartTime();

// The 14 lines, each ending in CRLF, then the trimmed extra information of
// the reporter as one more line when it is not empty.
std::string BuildSystemInfo();

// Below 1024 "n Bytes"; else KB, MB or GB with two truncated decimals
// (1536 gives "1.50 KB").
std::string FormatByteSize(std::int64_t n);
// Whole seconds of uptime as "59 seconds", "1 minutes", "1 hours".
std::string FormatUptime(std::int64_t seconds);
// A label padded with blanks to 15 characters, then ": ".
std::string SystemInfoLabel(std::string_view label);

// The pieces, readable from given texts so they can be checked alone.
// "available/total MB (free/total)" from /proc/meminfo ('' when unknown).
std::string MemoryLineFromMeminfo(std::string_view meminfo);
// The bytes of private anonymous mappings in a smaps text.
std::int64_t AllocatedBytesFromSmaps(std::string_view smaps);
// The largest free run of the address space below 0x7FFFFFFFFFFF in a maps
// text: from address 0, between the mappings, and after the last one.
std::int64_t MaxFreeBlockFromMaps(std::string_view maps);
// The "model name" of a cpuinfo text, blanks collapsed and trimmed, with
// "<count>x " in front when more than one processor is listed.
std::string ProcessorFromCpuInfo(std::string_view cpuinfo);
// The English name of a locale's language ("de_DE.UTF-8" -> "German");
// '' for the C/POSIX locale or an unknown one.
std::string LanguageNameOfLocale(std::string_view localeName);
