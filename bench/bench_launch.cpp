// Starts the bench programs and watches them from outside.
//
// bench_launch startup <runs> <bench_program> <hall folder> <bench_bare> <census>
//   Start-up and peak memory side by side: starts the program's probe and the bare
//   program in turn, times each from fork to its "READY" line (first frame painted) and
//   to the idle moment it reports after ("IDLE": the last move, resize or paint), takes
//   its peak resident memory from the kernel when it ends. Each ratio is the median of
//   the ratios of the interleaved pairs, with the lowest and highest.
// bench_launch ticks <runs> <count> <bench_program> <hall folder> <bench_bare> <census-open>
//   CPU per painted minute tick with ten tables in use, the program against the bare
//   program drawing the same figures, in interleaved pairs; the same statistics.
// bench_launch wakeups <key> <settle seconds> <seconds> <command...>
//   Starts the command, waits for its "READY" and then the settle time (Qt's pixmap cache
//   flushes once, 30 s after the first picture is loaded), counts its voluntary context
//   switches over the given seconds from /proc, then closes its standard input to end it.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QList>
#include <QString>

#include "BenchStats.h"
#include "ProcessCounters.h"

namespace {

struct Run {
    double WallMs = -1;    // fork to READY
    double IdleMs = -1;    // fork to the idle moment
    double InsideMs = -1;  // main() to READY, as the child measured it
    double PeakKb = -1;
    double TickCpuUs = -1;
};

// The number after "<key> " in a child's output, or -1.
double Field(const QByteArray& output, const QByteArray& key) {
    const qsizetype at = output.indexOf(key + ' ');
    if (at < 0) return -1;
    const qsizetype end = output.indexOf('\n', at);
    return output.mid(at + key.size() + 1, end - at - key.size() - 1).split(' ').first().toDouble();
}

struct Child {
    pid_t Pid = -1;
    int Out = -1;  // its standard output
    int In = -1;   // its standard input
};

Child Start(const QList<QByteArray>& command) {
    int out[2], in[2];
    if (::pipe(out) != 0) return {};
    if (::pipe(in) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(in[0], STDIN_FILENO);
        for (int fd : {out[0], out[1], in[0], in[1]}) ::close(fd);
        std::vector<char*> argv;
        for (const QByteArray& a : command) argv.push_back(const_cast<char*>(a.constData()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(in[0]);
    return {pid, out[0], in[1]};
}

// Reads the child's output up to its "READY" line; the text after "READY ".
QByteArray AwaitReady(const Child& child, QByteArray* seen) {
    char buffer[256];
    ssize_t got = 0;
    while ((got = ::read(child.Out, buffer, sizeof buffer)) > 0) {
        seen->append(buffer, got);
        const qsizetype at = seen->indexOf("READY ");
        const qsizetype end = at >= 0 ? seen->indexOf('\n', at) : -1;
        if (end > at) return seen->mid(at + 6, end - at - 6);
    }
    return {};
}

QByteArray ReadRest(const Child& child) {
    QByteArray rest;
    char buffer[256];
    ssize_t got = 0;
    while ((got = ::read(child.Out, buffer, sizeof buffer)) > 0) rest.append(buffer, got);
    ::close(child.Out);
    return rest;
}

Run Launch(const QList<QByteArray>& command) {
    const qint64 t0 = MonoNs();
    const Child child = Start(command);
    if (child.Pid < 0) return {};
    ::close(child.In);
    Run run;
    QByteArray seen;
    const QByteArray ready = AwaitReady(child, &seen);
    if (!ready.isEmpty()) {
        run.WallMs = double(MonoNs() - t0) / 1e6;
        run.InsideMs = ready.split(' ').first().trimmed().toDouble();
    }
    const QByteArray all = seen + ReadRest(child);
    if (const double idle = Field(all, "IDLE"); idle >= 0 && run.WallMs >= 0)
        run.IdleMs = run.WallMs + idle - run.InsideMs;
    run.TickCpuUs = Field(all, "TICKCPU");
    int status = 0;
    rusage usage{};
    ::wait4(child.Pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) run.WallMs = -1;
    run.PeakKb = double(usage.ru_maxrss);
    return run;
}

// program / bare of each pair: the median ratio, its lowest and highest, and the medians.
void PairResults(const QString& key, const QList<double>& program, const QList<double>& bare) {
    QList<double> ratios;
    for (qsizetype i = 0; i < program.size() && i < bare.size(); ++i)
        ratios << program[i] / bare[i];
    Result(key + QStringLiteral(".program"), Median(program));
    Result(key + QStringLiteral(".bare"), Median(bare));
    Result(key + QStringLiteral(".ratio"), Median(ratios));
    Result(key + QStringLiteral(".ratio_min"), Percentile(ratios, 0));
    Result(key + QStringLiteral(".ratio_max"), Percentile(ratios, 1));
    Result(key + QStringLiteral(".ratio_p25"), Percentile(ratios, 0.25));
    Result(key + QStringLiteral(".ratio_p75"), Percentile(ratios, 0.75));
}

int Startup(const QStringList& args) {
    if (args.size() < 7) return 64;
    const int runs = args[2].toInt();
    const QList<QByteArray> program{args[3].toLocal8Bit(), args[4].toLocal8Bit(), "ready"};
    const QList<QByteArray> bare{args[5].toLocal8Bit(), args[6].toLocal8Bit(), "ready"};
    Launch(program);  // page cache and font cache warm for both
    Launch(bare);
    QList<double> wallP, wallB, idleP, idleB, rssP, rssB;
    for (int i = 0; i < runs; ++i) {
        // Alternating order within the pairs, so neither always follows the other.
        Run p, b;
        for (int k = 0; k < 2; ++k) {
            const bool programNow = (i + k) % 2 == 0;
            const Run r = Launch(programNow ? program : bare);
            if (r.WallMs < 0 || r.IdleMs < 0) return 3;
            (programNow ? p : b) = r;
        }
        wallP << p.WallMs;
        wallB << b.WallMs;
        idleP << p.IdleMs;
        idleB << b.IdleMs;
        rssP << p.PeakKb;
        rssB << b.PeakKb;
    }
    PairResults(QStringLiteral("startup.frame_ms"), wallP, wallB);
    PairResults(QStringLiteral("startup.idle_ms"), idleP, idleB);
    PairResults(QStringLiteral("memory.peak_kb"), rssP, rssB);
    return 0;
}

int Ticks(const QStringList& args) {
    if (args.size() < 8) return 64;
    const int runs = args[2].toInt();
    const QByteArray count = args[3].toLocal8Bit();
    const QList<QByteArray> program{args[4].toLocal8Bit(), args[5].toLocal8Bit(), "ticks", count};
    const QList<QByteArray> bare{args[6].toLocal8Bit(), args[7].toLocal8Bit(), "ticks", count};
    QList<double> cpuP, cpuB;
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 2; ++k) {
            const bool programNow = (i + k) % 2 == 0;
            const Run r = Launch(programNow ? program : bare);
            if (r.TickCpuUs < 0) return 3;
            (programNow ? cpuP : cpuB) << r.TickCpuUs;
        }
    }
    PairResults(QStringLiteral("tickcpu.us"), cpuP, cpuB);
    return 0;
}

int Wakeups(const QStringList& args) {
    if (args.size() < 6) return 64;
    const QString key = QStringLiteral("wakeups.") + args[2];
    const int settle = args[3].toInt();
    const int seconds = args[4].toInt();
    QList<QByteArray> command;
    for (qsizetype i = 5; i < args.size(); ++i) command << args[i].toLocal8Bit();
    const Child child = Start(command);
    if (child.Pid < 0) return 3;
    QByteArray seen;
    if (AwaitReady(child, &seen).isEmpty()) return 4;
    ::sleep(unsigned(settle));
    const ProcessCounters before = ProcessCounters::Read(child.Pid);
    ::sleep(unsigned(seconds));
    const ProcessCounters after = ProcessCounters::Read(child.Pid);
    ::close(child.In);
    QTextStream(stdout) << ReadRest(child);
    int status = 0;
    ::waitpid(child.Pid, &status, 0);
    const double perMinute = 60.0 / seconds;
    Result(key + QStringLiteral(".main_thread_wakeups_per_min"),
           double(ProcessCounters::MainDelta(before, after, child.Pid)) * perMinute);
    Result(key + QStringLiteral(".all_threads_wakeups_per_min"),
           double(ProcessCounters::AllDelta(before, after)) * perMinute);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 5;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("startup")) return Startup(args);
    if (args.value(1) == QLatin1String("wakeups")) return Wakeups(args);
    if (args.value(1) == QLatin1String("ticks")) return Ticks(args);
    return 64;
}
