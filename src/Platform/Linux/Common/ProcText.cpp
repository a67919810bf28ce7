/*
 * Parses by narrowing views over the caller's text: lineAfter finds a line by its key, nextWord
 * cuts words off it, and unsignedWord or integer accepts a word only when the whole of it is a
 * number. As a rule a missing or malformed figure gives an empty optional; the fault and thread
 * counts of processStat fall back to zero instead. processStatus walks the lines itself, because
 * it needs several of them in one pass. thermalState and counterDelta work on values already read,
 * and no state is kept between calls.
 */
#include "Platform/Linux/Common/ProcText.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace ProcText {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Splits off the next blank-separated word.
std::string_view nextWord(std::string_view& s)
{
    // Leading blanks are skipped here, so columns may be padded with any number of them. At the
    // end of the text the word comes back empty, which callers take as "no more fields".
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    size_t end = 0;
    while (end < s.size() && !isBlank(s[end]))
        ++end;
    const std::string_view word = s.substr(0, end);
    s.remove_prefix(end);
    return word;
}

std::optional<uint64_t> unsignedWord(std::string_view word)
{
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be digits: "12kB" stops early, "-1" is no unsigned number and a value
    // above 64 bits gives an error, so all three come back empty.
    if (ec != std::errc() || end != word.data() + word.size() || word.empty())
        return std::nullopt;
    return value;
}

// The line starting with key (which includes its separator); empty view when absent.
std::optional<std::string_view> lineAfter(std::string_view text, std::string_view key)
{
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(at, end - at);
        // The first matching line wins. Only the start of a line is compared, so "Anonymous:" is
        // not found inside a longer key such as "LazyAnonymous:".
        if (line.starts_with(key))
            return line.substr(key.size());
        at = end + 1;
    }
    return std::nullopt;
}

// "Key:   1234 kB" → bytes.
std::optional<uint64_t> kilobytes(std::string_view text, std::string_view key)
{
    std::optional<std::string_view> rest = lineAfter(text, key);
    if (!rest)
        return std::nullopt;
    // Only the first word after the key is read and the unit is taken to be kB: "MemTotal:   16
    // kB" gives 16 * 1024 = 16384.
    const std::optional<uint64_t> kb = unsignedWord(nextWord(*rest));
    if (!kb)
        return std::nullopt;
    return *kb * 1024;
}

std::optional<double> avg10(std::string_view psi, std::string_view kind)
{
    std::optional<std::string_view> rest = lineAfter(psi, kind);
    if (!rest)
        return std::nullopt;
    for (std::string_view word = nextWord(*rest); !word.empty(); word = nextWord(*rest)) {
        if (word.starts_with("avg10=")) {
            // strtod needs a terminated string, which a view into the text is not, hence the copy.
            // "avg10=12.34" leaves "12.34" once the six characters of the key are dropped.
            const std::string number(word.substr(6));
            char* end = nullptr;
            const double value = std::strtod(number.c_str(), &end);
            if (end == number.c_str() || *end != '\0')
                return std::nullopt;
            return value;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<int64_t> integer(std::string_view text)
{
    // Trimming first lets a file's closing newline through: "42\n" gives 42, while "4 2" is
    // refused because the parse stops before the end.
    text = trimmed(text);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::optional<HostLoad::CpuTicks> cpuTicks(std::string_view procStat)
{
    // The blank in the key keeps the per-processor lines ("cpu0", "cpu1") out, so only the
    // aggregate line matches.
    std::optional<std::string_view> rest = lineAfter(procStat, "cpu ");
    if (!rest)
        return std::nullopt;
    // user nice system idle iowait irq softirq steal guest guest_nice
    uint64_t field[7] = {};
    // All seven fields are required; a shorter line gives no ticks at all rather than a partial
    // sum. "cpu  10 1 5 80 4 1 3 0" gives busy 10 + 1 + 5 + 1 + 3 = 20 and idle 80 + 4 = 84.
    for (uint64_t& f : field) {
        const std::optional<uint64_t> value = unsignedWord(nextWord(*rest));
        if (!value)
            return std::nullopt;
        f = *value;
    }
    HostLoad::CpuTicks ticks;
    ticks.busy = field[0] + field[1] + field[2] + field[5] + field[6];
    ticks.idle = field[3] + field[4];
    return ticks;
}

MemInfo memInfo(std::string_view text)
{
    // Each figure is searched for on its own, so a missing line empties its own field and leaves
    // the other three.
    return {kilobytes(text, "MemTotal:"), kilobytes(text, "MemAvailable:"),
            kilobytes(text, "SwapTotal:"), kilobytes(text, "SwapFree:")};
}

std::optional<int> pressureLevel(std::string_view psi)
{
    const std::optional<double> some = avg10(psi, "some ");
    const std::optional<double> full = avg10(psi, "full ");
    if (!some && !full)
        return std::nullopt;
    // The graver level is tested first, since a line pair can satisfy both: full 12 with some 30
    // gives 4, full 3 with some 30 gives 2, and full 3 with some 5 gives 1. One of the two lines
    // is enough to give a level.
    if (full && *full >= pressureCriticalAvg10)
        return 4;
    if (some && *some >= pressureWarningAvg10)
        return 2;
    return 1;
}

std::optional<ProcessStat> processStat(std::string_view text)
{
    // First '(' and last ')' bound the name: "7 (a) b) S 1" gives "a) b", and the fields start at
    // "S".
    const size_t open = text.find('(');
    const size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return std::nullopt;
    ProcessStat stat;
    // This is a view into the caller's text, not a copy, so the text must outlive the returned
    // ProcessStat.
    stat.comm = text.substr(open + 1, close - open - 1);
    std::string_view rest = text.substr(close + 1);
    // Fields after the name, numbered as in proc(5): 3 state, 4 ppid, 6 session, 10 minflt,
    // 12 majflt, 14 utime, 15 stime, 20 num_threads, 22 starttime, 24 rss.
    for (int field = 3; field <= 24; ++field) {
        const std::string_view word = nextWord(rest);
        if (word.empty()) {
            // Only the fields after starttime may be missing; a line that ends sooner is refused
            // as a whole.
            if (field > 22)
                break;
            return std::nullopt;
        }
        if (field == 3)
            continue;
        // The fault counts, like the thread count below, become 0 when unreadable, whereas a bad
        // parent, session or time rejects the process.
        if (field == 10 || field == 12) {
            (field == 10 ? stat.minflt : stat.majflt) = unsignedWord(word).value_or(0);
            continue;
        }
        if (field == 20 || field == 24) {
            const std::optional<int64_t> value = integer(word);
            if (field == 20)
                stat.threads = value.value_or(0);
            else
                stat.residentPages = value;
            continue;
        }
        if (field == 4 || field == 6) {
            const std::optional<int64_t> value = integer(word);
            if (!value)
                return std::nullopt;
            (field == 4 ? stat.ppid : stat.session) = int32_t(*value);
        } else if (field == 14 || field == 15 || field == 22) {
            const std::optional<uint64_t> value = unsignedWord(word);
            if (!value)
                return std::nullopt;
            (field == 14 ? stat.utime : field == 15 ? stat.stime : stat.starttime) = *value;
        }
    }
    return stat;
}

std::optional<uint64_t> statmAnonymousPages(std::string_view text)
{
    nextWord(text); // size
    const std::optional<uint64_t> resident = unsignedWord(nextWord(text));
    const std::optional<uint64_t> shared = unsignedWord(nextWord(text));
    if (!resident || !shared)
        return std::nullopt;
    // The subtraction is unsigned, so a shared count above the resident one would wrap to a huge
    // value; it gives 0 instead. "1000 300 120" gives 300 - 120 = 180 pages.
    return *resident > *shared ? *resident - *shared : 0;
}

ProcessStatus processStatus(std::string_view text)
{
    // Every process's status is read at each sample: one pass, stopping after the last line used.
    bool named = false;
    bool uidRead = false;
    std::optional<uint64_t> anon;
    std::optional<uint64_t> shmem;
    ProcessStatus status;
    // The kernel writes Name, Uid and RssAnon before RssShmem, so once the user id and RssShmem
    // have been seen nothing useful is left. Without an RssShmem line the loop runs to the end of
    // the text.
    for (size_t at = 0; at < text.size() && !(uidRead && shmem);) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // On a match the key is also cut off the line, so the branch taken can read the value as
        // the next word.
        const auto field = [&line](std::string_view key) {
            if (!line.starts_with(key))
                return false;
            line.remove_prefix(key.size());
            return true;
        };
        if (field("Name:")) {
            named = true;
        } else if (field("Uid:")) {
            // Set before the value is parsed: an unreadable id leaves realUid empty but does not
            // prevent the early stop.
            uidRead = true;
            // The Uid line lists several ids, and the first word is the real one.
            const std::optional<uint64_t> uid = unsignedWord(nextWord(line));
            if (uid && *uid <= UINT32_MAX)
                status.realUid = uint32_t(*uid);
        } else if (field("RssAnon:")) {
            if (const std::optional<uint64_t> kb = unsignedWord(nextWord(line)))
                anon = *kb * 1024;
        } else if (field("RssShmem:")) {
            if (const std::optional<uint64_t> kb = unsignedWord(nextWord(line)))
                shmem = *kb * 1024;
        }
    }
    // One of the two figures is enough, the other counting as 0; both are already in bytes here.
    if (anon || shmem)
        status.ownResident = anon.value_or(0) + shmem.value_or(0);
    else if (named)
        status.ownResident = 0; // a kernel thread: a readable status still means the process is there
    return status;
}

std::optional<uint64_t> statusOwnResident(std::string_view text)
{
    return processStatus(text).ownResident;
}

std::optional<uint32_t> statusRealUid(std::string_view text)
{
    return processStatus(text).realUid;
}

std::optional<int64_t> bootTime(std::string_view procStat)
{
    const std::optional<std::string_view> line = lineAfter(procStat, "btime ");
    if (!line)
        return std::nullopt;
    return integer(*line);
}

std::optional<uint64_t> smapsRollupAnonymous(std::string_view text)
{
    return kilobytes(text, "Anonymous:");
}

int thermalState(const std::vector<ThermalZone>& zones)
{
    int state = 0;
    for (const ThermalZone& zone : zones) {
        for (const ThermalZone::Trip& trip : zone.trips) {
            // A trip counts as reached when the zone is exactly at its temperature. A zone at
            // 96000 with a passive trip at 95000 and a critical one at 105000 gives 1.
            if (trip.temperature <= 0 || zone.temperature < trip.temperature)
                continue;
            // Taking the maximum makes the result independent of the order of zones and trips.
            if (trip.type == "critical")
                state = std::max(state, 3);
            else if (trip.type == "hot")
                state = std::max(state, 2);
            else if (trip.type == "passive")
                state = std::max(state, 1);
        }
    }
    return state;
}

uint64_t counterDelta(uint64_t previous, uint64_t current, uint64_t range)
{
    if (current >= previous)
        return current - previous;
    // A previous value above the range would make the subtraction below wrap, so it is treated
    // like an unknown range.
    if (range == 0 || previous > range)
        return 0;
    // With range 1000, a move from 990 to 15 gives 1000 - 990 + 15 = 25.
    return range - previous + current;
}

} // namespace ProcText
