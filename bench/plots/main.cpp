// bench-plots FILE.pdf... [--runs N]
//
// The first page of each file (make them with make_plots.py) as the program
// takes it: loaded whole by the loader into a document model, and saved by
// `quillmark-inspect save` (beside this program in the build folder), each
// run in a process of its own so that its peak resident memory is its own;
// then `mutool draw -r 72` of the same page, when mutool is on the path.
// Best of N runs (1 by default) for the times, the largest peak memory.
// Prints per file: the page's objects, load time and peak memory, the save's
// time (its load taken off) and peak memory, mutool's, and ours over
// mutool's. A page cut at the page-object bound is reported as such.
//
// Child mode: bench-plots --load FILE loads the file and prints
// "OBJECTS MILLISECONDS CUT" (CUT 1 when the page was cut short).

#include "DocumentModel.h"
#include "PageModel.h"
#include "PdfThread.h"
#include "QPDFParser.h"
#include "bench_load.h"
#include "bench_stats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

extern char** environ;

namespace {

int loadChild(const QString& file)
{
    DocumentModel document;
    double ms = 0;
    if (!loadWhole(document, file, QString(), ms))
        return 1;
    if (document.pageCount() < 1)
        return 1;
    const PageModel* page = document.pageModel(0);
    std::printf("%ld %.1f %d\n", long(page->shapes.size()), ms, page->objectsCutShort ? 1 : 0);
    return 0;
}

struct Child {
    bool ok = false;
    double ms = 0;
    long peakKiB = 0;
    std::string out;   // its standard output
};

// Runs `args` (args[0] a path) to its end with its output in `outFile`;
// wall time and peak resident memory from wait4.
Child runChild(const std::vector<std::string>& args, const std::string& outFile)
{
    Child c;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return c;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return c;
    c.ms = timer.nsecsElapsed() / 1e6;
    c.peakKiB = usage.ru_maxrss;
    c.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (FILE* f = std::fopen(outFile.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, f))
            c.out += buffer;
        std::fclose(f);
    }
    return c;
}

// Keeps the best time and the largest peak of `runs` runs.
Child bestOf(int runs, const std::vector<std::string>& args, const std::string& outFile)
{
    Child best;
    for (int r = 0; r < runs; ++r) {
        const Child c = runChild(args, outFile);
        if (!c.ok)
            return c;
        const long peak = std::max(best.peakKiB, c.peakKiB);
        if (r == 0 || c.ms < best.ms)
            best = c;
        best.peakKiB = peak;
    }
    return best;
}

double mib(long kib)
{
    return kib / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(countMessage);
    if (argc == 3 && std::string(argv[1]) == "--load")
        return loadChild(QString::fromLocal8Bit(argv[2]));
    QStringList files;
    int runs = 1;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--runs") && i + 1 < argc)
            runs = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
        else
            files << a;
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: bench-plots FILE.pdf... [--runs N]\n");
        return 2;
    }
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    const std::string inspect = (QCoreApplication::applicationDirPath() + QStringLiteral("/quillmark-inspect")).toStdString();
    const std::string mutool = QStandardPaths::findExecutable(QStringLiteral("mutool")).toStdString();
    QTemporaryDir scratch;
    const std::string dir = scratch.path().toStdString();

    std::printf("%-16s %8s %9s %8s %9s %8s %9s %8s %7s %7s\n", "file", "objects", "load", "load MB", "save",
                "save MB", "mutool", "mut. MB", "time x", "mem x");
    for (const QString& file : files) {
        const std::string path = file.toStdString();
        const Child load = bestOf(runs, {self, "--load", path}, dir + "/load.txt");
        long objects = 0;
        double loadMs = 0;
        int cut = 0;
        if (!load.ok || std::sscanf(load.out.c_str(), "%ld %lf %d", &objects, &loadMs, &cut) != 3) {
            std::fprintf(stderr, "bench-plots: cannot load %s\n", path.c_str());
            return 1;
        }
        const Child save = bestOf(runs, {inspect, "save", path, dir + "/saved.pdf"}, dir + "/save.txt");
        const Child theirs = mutool.empty() ? Child{}
                                            : bestOf(runs, {mutool, "draw", "-q", "-r", "72", "-o", dir + "/page.png",
                                                            path, "1"},
                                                     dir + "/mutool.txt");
        const QString name = file.section(QLatin1Char('/'), -1);
        std::printf("%-16s %8ld %7.0fms %8.0f ", qPrintable(name), objects, loadMs, mib(load.peakKiB));
        if (save.ok)
            std::printf("%7.0fms %9.0f ", std::max(0.0, save.ms - loadMs), mib(save.peakKiB));
        else
            std::printf("%9s %9s ", "failed", "-");
        if (theirs.ok)
            std::printf("%7.0fms %8.0f %7.2f %7.2f", theirs.ms, mib(theirs.peakKiB), loadMs / theirs.ms,
                        double(load.peakKiB) / double(std::max(1L, theirs.peakKiB)));
        else
            std::printf("%9s %8s %7s %7s", "-", "-", "-", "-");
        std::printf("%s\n", cut ? "  CUT at the page-object bound" : "");
    }
    std::printf("best time of %d runs each; save time is quillmark-inspect save less the load; ratios: our load "
                "against mutool draw\n",
                runs);
    return 0;
}
