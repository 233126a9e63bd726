// Starts the bench programs and watches them from outside.
//
// bench_launch startup <runs> <bench_program> <hall folder> <bench_bare> <census>
//   Start-up and peak memory side by side: starts the program's probe and the bare
//   program in turn, times each from fork to its "READY" line (first frame painted), takes
//   its peak resident memory from the kernel when it ends; medians and their ratios.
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
    double InsideMs = -1;  // main() to READY, as the child measured it
    double PeakKb = -1;
};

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
    ReadRest(child);
    int status = 0;
    rusage usage{};
    ::wait4(child.Pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) run.WallMs = -1;
    run.PeakKb = double(usage.ru_maxrss);
    return run;
}

int Startup(const QStringList& args) {
    if (args.size() < 7) return 64;
    const int runs = args[2].toInt();
    const QList<QByteArray> program{args[3].toLocal8Bit(), args[4].toLocal8Bit(), "ready"};
    const QList<QByteArray> bare{args[5].toLocal8Bit(), args[6].toLocal8Bit(), "ready"};
    Launch(program);  // page cache and font cache warm for both
    Launch(bare);
    QList<double> wallP, wallB, insideP, insideB, rssP, rssB;
    for (int i = 0; i < runs; ++i) {
        // Alternating order, so neither always follows the other.
        for (int k = 0; k < 2; ++k) {
            const bool first = (i + k) % 2 == 0;
            const Run r = Launch(first ? program : bare);
            if (r.WallMs < 0) return 3;
            (first ? wallP : wallB) << r.WallMs;
            (first ? insideP : insideB) << r.InsideMs;
            (first ? rssP : rssB) << r.PeakKb;
        }
    }
    Result(QStringLiteral("startup.program_ms"), Median(wallP));
    Result(QStringLiteral("startup.bare_ms"), Median(wallB));
    Result(QStringLiteral("startup.ratio"), Median(wallP) / Median(wallB));
    Result(QStringLiteral("startup.program_in_main_ms"), Median(insideP));
    Result(QStringLiteral("startup.bare_in_main_ms"), Median(insideB));
    Result(QStringLiteral("memory.program_peak_kb"), Median(rssP));
    Result(QStringLiteral("memory.bare_peak_kb"), Median(rssB));
    Result(QStringLiteral("memory.ratio"), Median(rssP) / Median(rssB));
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
    return 64;
}
