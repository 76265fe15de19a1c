// Runs the real window and the stock floor side by side, at the shipped rows and
// at the large generated database, several rounds with the order of the windows
// rotating, and prints the median of each measurement as a ratio to the floor.
//
// usage: velmora_data_bench [--runs N] [--startup] [--baseline DIRECTORY]
//   --runs N      N rounds, 5 when not given
//   --startup     only the start-up at the shipped rows: each window ends at its
//                 first paint
//   --baseline    also runs the real window of another build of this benchmark
//                 (its bench/data directory, with its own resource files) in the
//                 same rounds, to compare two versions of the program in one run

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

struct Size {
    int rows;
    QString database;
    QString resource; // the file name, the same in every build's directory
};

// Samples by measurement, for one program at one size.
using Samples = QMap<QString, QList<double>>;

struct Row {
    const char *key;
    const char *title;
};

const Row rows[] = {
    {"startup", "start-up to first paint (ms)"},
    {"click", "click -> detail painted (ms)"},
    {"click-grid-pixels", "grid pixels painted per click"},
    {"click-search", "click -> detail, search layout (ms)"},
    {"click-search-grid-pixels", "grid pixels painted per click, search layout"},
    {"refresh", "refresh (ms)"},
    {"search", "search \"清热\" (ms)"},
    {"nomatch", "search with no match (ms)"},
    {"peak-mib", "peak memory (MiB)"},
};

[[noreturn]] void fail(const QString &text)
{
    std::fprintf(stderr, "velmora_data_bench: %s\n", qPrintable(text));
    std::exit(1);
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Starts one window process and adds what it measured to `samples`.
void runWindow(const QString &program, const QStringList &arguments, Samples &samples)
{
    QTemporaryDir temporary;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);

    const auto origin = std::chrono::steady_clock::now().time_since_epoch();
    QStringList all{QStringLiteral("--origin"),
                    QString::number(std::chrono::duration_cast<std::chrono::nanoseconds>(origin).count())};
    process.start(program, all + arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        fail(QStringLiteral("%1 failed").arg(program));
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            samples[QString::fromUtf8(parts[0])] << parts[1].toDouble();
    }
}

double ratio(double value, double floor)
{
    return floor > 0 ? value / floor : 0.0;
}

// The medians of each measurement that was taken; the baseline's columns only
// when it ran.
void printTable(int sizeRows, const Samples &velmora, const Samples &baseline, const Samples &stock)
{
    const bool compared = !baseline.isEmpty();
    if (compared)
        std::printf("\n%12s %12s %12s %8s %8s  at %d rows\n", "Velmora", "baseline", "floor",
                    "ratio", "base", sizeRows);
    else
        std::printf("\n%12s %12s %8s  at %d rows\n", "Velmora", "floor", "ratio", sizeRows);
    for (const Row &row : rows) {
        const QString key = QString::fromLatin1(row.key);
        if (!velmora.contains(key))
            continue;
        const double mine = median(velmora.value(key));
        const double before = median(baseline.value(key));
        const double floor = median(stock.value(key));
        if (compared)
            std::printf("%12.2f %12.2f %12.2f %8.2f %8.2f  %s\n", mine, before, floor,
                        ratio(mine, floor), ratio(before, floor), row.title);
        else
            std::printf("%12.2f %12.2f %8.2f  %s\n", mine, floor, ratio(mine, floor), row.title);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&](const char *name) {
        const qsizetype at = args.indexOf(QString::fromLatin1(name));
        return at > 0 && at + 1 < args.size() ? args[at + 1] : QString();
    };
    const QString runsText = option("--runs");
    const int runs = runsText.isEmpty() ? 5 : runsText.toInt();
    const bool startupOnly = args.contains(QStringLiteral("--startup"));
    const QString baselineDirectory = option("--baseline");
    if (runs <= 0)
        fail(QStringLiteral("usage: velmora_data_bench [--runs N] [--startup] [--baseline DIRECTORY]"));

    const QString directory = QCoreApplication::applicationDirPath() + u'/';
    const QString velmoraProgram = QStringLiteral("velmora_bench_window");
    const QString stockProgram = directory + QStringLiteral("velmora_bench_stock");
    QList<Size> sizes{{150, QStringLiteral(SMALL_DB), QStringLiteral(SMALL_RCC)}};
    if (!startupOnly)
        sizes.append({BENCH_ROWS, QStringLiteral(BIG_DB), QStringLiteral(BIG_RCC)});
    const QStringList only = startupOnly ? QStringList{QStringLiteral("--startup-only")} : QStringList();

    // The windows of one size, each a program with its resource directory.
    struct Window {
        QString program;
        QString resources;
        QList<Samples> *samples;
    };
    QList<Samples> velmora(sizes.size()), baseline(sizes.size()), stock(sizes.size());
    QList<Window> windows{{stockProgram, {}, &stock},
                          {directory + velmoraProgram, directory, &velmora}};
    if (!baselineDirectory.isEmpty()) {
        const QString other = QDir(baselineDirectory).absolutePath() + u'/';
        windows.append({other + velmoraProgram, other, &baseline});
    }

    for (int run = 0; run < runs; ++run) {
        std::fprintf(stderr, "round %d of %d\n", run + 1, runs);
        for (qsizetype s = 0; s < sizes.size(); ++s) {
            for (qsizetype w = 0; w < windows.size(); ++w) {
                const Window &window = windows[(run + w) % windows.size()];
                const QStringList arguments =
                    window.resources.isEmpty()
                        ? QStringList{QStringLiteral("--database"), sizes[s].database}
                        : QStringList{QStringLiteral("--resource"),
                                      window.resources + QFileInfo(sizes[s].resource).fileName()};
                runWindow(window.program, arguments + only, (*window.samples)[s]);
            }
        }
    }
    std::printf("Medians of %d rounds; ratio = Velmora / stock QSqlQueryModel + QTableView%s.\n", runs,
                baselineDirectory.isEmpty() ? "" : ", base = baseline / the same stock window");
    for (qsizetype s = 0; s < sizes.size(); ++s)
        printTable(sizes[s].rows, velmora[s], baseline[s], stock[s]);
    return 0;
}
