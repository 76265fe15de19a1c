// Runs the real window and the stock floor side by side, at the shipped rows and
// at the large generated database, several rounds with the order of the two
// alternating, and prints the median of each measurement as a ratio to the floor.
//
// usage: velmora_data_bench [--runs N]   (N rounds, 5 when not given)

#include <QCoreApplication>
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
    QString resource;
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
    {"herb-first", "first search by herb 附子 (ms)"},
    {"herb", "search by herb 附子, later ones (ms)"},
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

void printTable(int sizeRows, const Samples &velmora, const Samples &stock)
{
    std::printf("\n%12s %12s %8s  at %d rows\n", "Velmora", "floor", "ratio", sizeRows);
    for (const Row &row : rows) {
        const double mine = median(velmora.value(QString::fromLatin1(row.key)));
        const double floor = median(stock.value(QString::fromLatin1(row.key)));
        std::printf("%12.2f %12.2f %8.2f  %s\n", mine, floor, floor > 0 ? mine / floor : 0.0, row.title);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--runs"));
    const int runs = at > 0 && at + 1 < args.size() ? args[at + 1].toInt() : 5;
    if (runs <= 0)
        fail(QStringLiteral("usage: velmora_data_bench [--runs N]"));

    const QString directory = QCoreApplication::applicationDirPath() + u'/';
    const QString velmoraProgram = directory + QStringLiteral("velmora_bench_window");
    const QString stockProgram = directory + QStringLiteral("velmora_bench_stock");
    const QList<Size> sizes{{150, QStringLiteral(SMALL_DB), QStringLiteral(SMALL_RCC)},
                            {BENCH_ROWS, QStringLiteral(BIG_DB), QStringLiteral(BIG_RCC)}};

    QList<Samples> velmora(sizes.size()), stock(sizes.size());
    for (int run = 0; run < runs; ++run) {
        std::fprintf(stderr, "round %d of %d\n", run + 1, runs);
        for (qsizetype s = 0; s < sizes.size(); ++s) {
            const auto runVelmora = [&] {
                runWindow(velmoraProgram, {QStringLiteral("--resource"), sizes[s].resource}, velmora[s]);
            };
            const auto runStock = [&] {
                runWindow(stockProgram, {QStringLiteral("--database"), sizes[s].database}, stock[s]);
            };
            if (run % 2) {
                runVelmora();
                runStock();
            } else {
                runStock();
                runVelmora();
            }
        }
    }
    std::printf("Medians of %d rounds; ratio = Velmora / stock QSqlQueryModel + QTableView.\n", runs);
    for (qsizetype s = 0; s < sizes.size(); ++s)
        printTable(sizes[s].rows, velmora[s], stock[s]);
    return 0;
}
