// Times whole runs of the report command, from its start to its exit, for every view: the wall time
// (median of seven runs, output to /dev/null) and the peak memory of the process. Run in the folder of a
// data set: bench_process LHB-REPORT END-DATE (bench/run.sh does).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The environment passed to posix_spawn, so the child sees this process's variables.
extern char **environ;

namespace {

// Holds one run's wall time, its peak resident size as wait4 reports it, and its exit code. status
// stays -1 when the spawn fails or the child does not exit normally.
struct TResult
{
    double ms = 0;
    long peakKb = 0;
    int status = -1;
};

TResult RunOnce(const std::vector<std::string> &args)
{
    // The pointers refer into the strings of args, so args must live until posix_spawn returns;
    // the list ends with the null pointer that exec needs.
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output goes to /dev/null; standard error still reaches the terminal, so a
    // failing run's messages stay visible.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    TResult r;
    // The clock starts before the spawn, so process start-up and exit are part of the time.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    // posix_spawn does not search PATH, so args[0] must be a path to the program.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        struct rusage usage;
        wait4(pid, &status, 0, &usage);
        r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // On Linux, ru_maxrss is in kilobytes.
        r.peakKb = usage.ru_maxrss;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return r;
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
long DaysFromCivil(int y, int m, int d)
{
    // Counting years from March puts the leap day at the end of a year. era counts 400-year cycles
    // of 146097 days, with floor division for negative years; yoe is the year within the cycle and
    // doy counts from March 1. For 1970-01-01: y 1969, era 4, yoe 369 and doy 306 give 584388 +
    // 134685 + 92 - 3 + 306 - 719468 = 0.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

std::string YmdOfDays(long z)
{
    // Undoes DaysFromCivil step by step and returns the date as yyyyMMdd digits, so 0 gives
    // 19700101.
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp < 10 ? mp + 3 : mp - 9;
    const long y = yoe + era * 400 + (m <= 2);
    return std::to_string(y * 10000 + m * 100 + d);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_process LHB-REPORT END-DATE\n");
        return 2;
    }
    const std::string report = argv[1], end = argv[2];
    struct TCase
    {
        std::string name;
        std::vector<std::string> args;
        double target;
    };
    std::vector<TCase> cases;
    // END-DATE is read by position as YYYY-MM-DD. Each scheme range starts at endDay - days + 1,
    // so with endDay 20000 and 7 days it covers 19994 to 20000, seven days counting both ends.
    const long endDay = DaysFromCivil(std::stoi(end.substr(0, 4)), std::stoi(end.substr(5, 2)), std::stoi(end.substr(8, 2)));
    for (const char *days : {"7", "365", "3650"}) {
        const std::string d = days;
        // The seat filter's period is its scheme's: a custom range of the same days, ending on the end date.
        const std::string scheme = R"({"1":{"5":true,"6":)" + YmdOfDays(endDay - std::stol(d) + 1) + R"(,"7":)"
            + YmdOfDays(endDay) + R"(},"2":{"0":true,"3":true},"3":{}})";
        // A target of 0 prints as "-": the follow-up flavours and view 6 have targets only for the
        // ten-year span.
        const bool ten = d == "3650";
        cases.push_back({"1 (daily list)", {"--days", d, "1"}, 200});
        cases.push_back({"2 flavour 0", {"--days", d, "2"}, 200});
        cases.push_back({"2 flavour 1 (follow-ups)", {"--days", d, "--type", "1", "2"}, ten ? 300. : 0});
        cases.push_back({"2 flavour 2 (follow-ups)", {"--days", d, "--type", "2", "2"}, ten ? 300. : 0});
        cases.push_back({"3 (active stocks)", {"--days", d, "3"}, 200});
        cases.push_back({"4 (3 watched seats)", {"--days", d, "--attention", "0,1,2", "4"}, 200});
        cases.push_back({"7 (net buying)", {"--days", d, "7"}, 200});
        cases.push_back({"6 (buy successes)", {"--days", d, "--scheme", scheme, "6"}, ten ? 300. : 0});
    }
    // View 5 takes no --days, so its row shows "-" in the days column.
    cases.push_back({"5 (end date)", {"5"}, 200});
    std::printf("%-28s %6s %9s %9s %9s\n", "lhb-report VIEW", "days", "ms", "target", "peak MB");
    for (const TCase &c : cases) {
        // Each command is the report program, then --end and the end date, then the case's own
        // arguments with the view last.
        std::vector<std::string> args = {report, "--end", end};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<double> times;
        long peak = 0;
        int status = 0;
        RunOnce(args); // the first run warms the file cache
        // Of the seven timed runs, the printed time is the fourth fastest. peak is the largest of
        // the seven, and status is the last run's only.
        for (int i = 0; i < 7; ++i) {
            const TResult r = RunOnce(args);
            times.push_back(r.ms);
            peak = std::max(peak, r.peakKb);
            status = r.status;
        }
        std::sort(times.begin(), times.end());
        const auto days = std::find(c.args.begin(), c.args.end(), "--days");
        std::printf("%-28s %6s %9.1f %9s %9.1f%s\n", c.name.c_str(), days != c.args.end() ? days[1].c_str() : "-",
                    times[times.size() / 2], c.target > 0 ? std::to_string(int(c.target)).c_str() : "-",
                    double(peak) / 1024.0, status == 0 ? "" : "   (exit code not 0)");
        // Flushing puts each line out as its case finishes, even when the output is piped.
        std::fflush(stdout);
    }
    return 0;
}
