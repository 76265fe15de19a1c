// Start-up and shutdown: the caption, the temporary database file and its
// safety, and what the user sees when start-up fails.
#include "WindowFixture.h"

#include "DataTable.h"
#include "Texts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <optional>
#include <unistd.h>

namespace {

// What is placed at a companion's name before start.
enum class Plant { Nothing, RemovableFile, NonEmptyDirectory };
// The temporary directory the user has: TMPDIR, or with TMPDIR unset a runtime
// directory of one of these kinds.
enum class Runtime { TmpdirSet, Private, Missing, ForeignOwned, GroupReadable };
enum class Place { Tmpdir, RuntimeDirectory, SystemTemporary };
enum class Ending { CloseButton, AnotherCopysFileAtTheName, Signal, SessionEnd };

} // namespace

Q_DECLARE_METATYPE(Plant)
Q_DECLARE_METATYPE(Runtime)
Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(Ending)

namespace {

const QString startupFailure = QStringLiteral("程序发生未知错误,请联系客服！");

QByteArray resourceBytes()
{
    QFile resource(QStringLiteral(":/MDB/_"));
    return resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString databaseFile()
{
    return QDir::tempPath() + QStringLiteral("/_vlmr.dll");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Every file and directory under `root` with its content, by relative path.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        entries.insert(QDir(root).relativeFilePath(entry.filePath()),
                       entry.isDir() ? QByteArray("<directory>") : fileBytes(entry.filePath()));
    }
    return entries;
}

// The first 方名 of the list, as the shipped database holds it.
QString firstNameInTheResource()
{
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("copy.db"));
    writeFile(copy, resourceBytes());
    QString name;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("first"));
        db.setDatabaseName(copy);
        QSqlQuery query(db);
        if (db.open() && query.exec(DataTable::listStatement()) && query.next())
            name = query.value(DataTable::Name).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("first"));
    return name;
}

// A companion file as another user would plant it: made from a copy of the
// database whose first row is renamed "毒药汤", so that the engine, were it to
// read the file beside the real database, would show that row.
QByteArray poisonedCompanion(const QString &suffix)
{
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("copy.db"));
    writeFile(copy, resourceBytes());
    const QString poison = QStringLiteral(
        "UPDATE data SET 方名 = '毒药汤' WHERE 编号 = (SELECT min(编号) FROM data)");
    QByteArray companion;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("poison"));
        db.setDatabaseName(copy);
        QSqlQuery query(db);
        const auto run = [&query](const QString &statement) {
            if (!query.exec(statement))
                qWarning("%s", qPrintable(query.lastError().text()));
        };
        db.open();
        if (suffix == QLatin1String("-journal")) {
            // A transaction left open: its journal holds every page of the
            // poisoned table as it was before, ready to be rolled back into
            // whatever database it lies beside.
            run(QStringLiteral("PRAGMA synchronous = OFF"));
            run(poison);
            run(QStringLiteral("BEGIN"));
            run(QStringLiteral("DELETE FROM data"));
            companion = fileBytes(copy + suffix);
            run(QStringLiteral("ROLLBACK"));
        } else {
            // The poisoned row as a log that was never written back, and its index.
            run(QStringLiteral("PRAGMA journal_mode = WAL"));
            run(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
            run(poison);
            companion = fileBytes(copy + suffix);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("poison"));
    return companion;
}

// Sets an environment variable for as long as it lives; no value unsets it.
class EnvironmentVariable
{
public:
    EnvironmentVariable(const char *name, const std::optional<QString> &value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_saved(qgetenv(name))
    {
        if (value)
            qputenv(name, QFile::encodeName(*value));
        else
            qunsetenv(name);
    }
    ~EnvironmentVariable()
    {
        if (m_wasSet)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_saved;
};

} // namespace

class tst_Startup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void startAndEnd_data();
    void startAndEnd();
    void captionAndList();
    void databaseFileIsTheResourceWhileOpen();
    void closingDeletesTheFile_data();
    void closingDeletesTheFile();
    void staleFileIsReplaced();
    void plantedLinkIsNotFollowed();
    void secondCopyFailsAndLeavesTheFirstAlone();
    void unwritableTemporaryDirectory_data();
    void unwritableTemporaryDirectory();
};

// A test started in the background of a shell inherits SIGINT and SIGQUIT
// ignored, and the program leaves ignored signals alone.
void tst_Startup::initTestCase()
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        std::signal(signal, SIG_DFL);
}

void tst_Startup::init()
{
    QFile::remove(databaseFile());
}

void tst_Startup::startAndEnd_data()
{
    QTest::addColumn<QString>("companion");
    QTest::addColumn<Plant>("plant");
    QTest::addColumn<Runtime>("runtime");
    QTest::addColumn<Place>("place"); // where the database file is written
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("startFails"); // the general message and an empty list

    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    for (const char *companion : {"-journal", "-wal", "-shm"}) {
        QTest::addRow("planted %s file", companion)
            << companion << Plant::RemovableFile << Runtime::TmpdirSet << Place::Tmpdir
            << Ending::CloseButton << 0 << false;
        QTest::addRow("planted %s, a non-empty directory", companion)
            << companion << Plant::NonEmptyDirectory << Runtime::TmpdirSet << Place::Tmpdir
            << Ending::CloseButton << 0 << true;
    }
    row("another copy's file at the name at close")
        << QString() << Plant::Nothing << Runtime::TmpdirSet << Place::Tmpdir
        << Ending::AnotherCopysFileAtTheName << 0 << false;
    for (const auto &[name, signal] : {std::pair{"SIGTERM", SIGTERM}, std::pair{"SIGINT", SIGINT},
                                       std::pair{"SIGHUP", SIGHUP}, std::pair{"SIGQUIT", SIGQUIT}}) {
        row(name) << QString() << Plant::Nothing << Runtime::TmpdirSet << Place::Tmpdir
                  << Ending::Signal << signal << false;
    }
    row("end of the desktop session")
        << QString() << Plant::Nothing << Runtime::TmpdirSet << Place::Tmpdir
        << Ending::SessionEnd << 0 << false;
    row("TMPDIR unset, private runtime directory")
        << QString() << Plant::Nothing << Runtime::Private << Place::RuntimeDirectory
        << Ending::CloseButton << 0 << false;
    row("TMPDIR unset, runtime directory missing")
        << QString() << Plant::Nothing << Runtime::Missing << Place::SystemTemporary
        << Ending::CloseButton << 0 << false;
    row("TMPDIR unset, runtime directory of another user")
        << QString() << Plant::Nothing << Runtime::ForeignOwned << Place::SystemTemporary
        << Ending::CloseButton << 0 << false;
    row("TMPDIR unset, group-readable runtime directory")
        << QString() << Plant::Nothing << Runtime::GroupReadable << Place::SystemTemporary
        << Ending::CloseButton << 0 << false;
}

// Each case in a directory of its own on the real file system: what the user
// sees, that the database holds the shipped bytes while the program runs, and
// that when it has ended no file of its own is left and no other file changed.
void tst_Startup::startAndEnd()
{
    QFETCH(QString, companion);
    QFETCH(Plant, plant);
    QFETCH(Runtime, runtime);
    QFETCH(Place, place);
    QFETCH(Ending, ending);
    QFETCH(int, signal);
    QFETCH(bool, startFails);

    QTemporaryDir caseDirectory;
    const QString tmpdir = caseDirectory.filePath(QStringLiteral("tmp"));
    const QString runtimeDirectory = caseDirectory.filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkdir(tmpdir));
    if (runtime != Runtime::TmpdirSet && runtime != Runtime::Missing) {
        QVERIFY(QDir().mkdir(runtimeDirectory));
        QVERIFY(QFile::setPermissions(runtimeDirectory, runtime == Runtime::GroupReadable
            ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
            : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    if (runtime == Runtime::ForeignOwned
        && ::chown(QFile::encodeName(runtimeDirectory).constData(), 65534, 65534) != 0)
        QSKIP("only root can give a directory to another user");
    const EnvironmentVariable tmpdirVariable(
        "TMPDIR", runtime == Runtime::TmpdirSet ? std::optional(tmpdir) : std::nullopt);
    const EnvironmentVariable runtimeVariable("XDG_RUNTIME_DIR", runtimeDirectory);

    const QString directory = place == Place::Tmpdir ? tmpdir
        : place == Place::RuntimeDirectory         ? runtimeDirectory
                                                   : QDir::tempPath();
    const QString database = directory + QStringLiteral("/_vlmr.dll");
    if (place == Place::SystemTemporary && QFile::exists(database))
        QSKIP("the system's temporary directory holds a _vlmr.dll already");
    if (plant == Plant::RemovableFile) {
        const QByteArray poisoned = poisonedCompanion(companion);
        QVERIFY(!poisoned.isEmpty());
        writeFile(database + companion, poisoned);
    } else if (plant == Plant::NonEmptyDirectory) {
        QVERIFY(QDir().mkdir(database + companion));
        writeFile(database + companion + QStringLiteral("/keep"), "not ours");
    }
    QMap<QString, QByteArray> expected = snapshot(caseDirectory.path());
    if (plant == Plant::RemovableFile)
        expected.remove(QDir(caseDirectory.path()).relativeFilePath(database + companion));

    {
        WindowFixture window;
        if (startFails) {
            QCOMPARE(window.messages.size(), 1);
            QCOMPARE(window.messages[0].text, startupFailure);
            QCOMPARE(window.grid()->model()->rowCount(), 0);
        } else {
            QVERIFY(window.messages.isEmpty());
            QVERIFY(window.grid()->model()->rowCount() > 0);
            QCOMPARE(window.grid()->model()->index(0, DataTable::Name).data().toString(),
                     firstNameInTheResource());
        }
        QCOMPARE(fileBytes(database), resourceBytes());

        switch (ending) {
        case Ending::CloseButton:
            QTest::mouseClick(window.button("Button_Close"), Qt::LeftButton);
            break;
        case Ending::AnotherCopysFileAtTheName: {
            // The file is removed by hand, and another copy starts on a new one.
            QVERIFY(QFile::remove(database));
            WindowFixture other;
            QVERIFY(other.messages.isEmpty());
            QTest::mouseClick(window.button("Button_Close"), Qt::LeftButton);
            QCOMPARE(fileBytes(database), resourceBytes());
            QTest::mouseClick(other.button("Button_Close"), Qt::LeftButton);
            break;
        }
        case Ending::Signal:
            std::raise(signal);
            QTRY_VERIFY(!window.form()->isVisible());
            break;
        case Ending::SessionEnd: {
            // When the session ends, Qt sends the application a quit event.
            QTimer::singleShot(0, qApp, [] {
                QEvent quit(QEvent::Quit);
                QCoreApplication::sendEvent(qApp, &quit);
            });
            QTimer guard;
            guard.setSingleShot(true);
            QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
            guard.start(10000);
            QCOMPARE(QCoreApplication::exec(), 0);
            break;
        }
        }
        QVERIFY(!window.form()->isVisible());
        QCOMPARE(window.messages.size(), startFails ? 1 : 0);
        QVERIFY(!QFile::exists(database));
    }
    QCOMPARE(snapshot(caseDirectory.path()), expected);
}

void tst_Startup::captionAndList()
{
    WindowFixture window;
    QCOMPARE(window.form()->windowTitle(), QStringLiteral("Velmora1.01.20160122"));
    QVERIFY(window.messages.isEmpty());
    const int rows = window.grid()->model()->rowCount();
    QVERIFY(rows > 0);
    QCOMPARE(window.status(), QStringLiteral("共%1条信息").arg(rows));
    QCOMPARE(window.visibleTitles(), QStringList({"方名", "出处", "分类"}));
    QCOMPARE(window.grid()->columnWidth(1), 150);
    QCOMPARE(window.grid()->columnWidth(2), 200);
    QCOMPARE(window.grid()->columnWidth(3), 200);
    QCOMPARE(window.currentRow(), 0);
}

void tst_Startup::databaseFileIsTheResourceWhileOpen()
{
    const auto filesBeside = [] {
        return QDir(QDir::tempPath()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    };
    QStringList expected = filesBeside() << QStringLiteral("_vlmr.dll");
    expected.sort();
    WindowFixture window;
    const QByteArray resource = resourceBytes();
    QVERIFY(!resource.isEmpty());
    QCOMPARE(fileBytes(databaseFile()), resource);
    QCOMPARE(QFileInfo(databaseFile()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
    // Nothing else is written beside it, journals included, even after an edit.
    QVERIFY(window.grid()->model()->setData(window.grid()->model()->index(0, 1), "改名"));
    QCOMPARE(filesBeside(), expected);
}

void tst_Startup::closingDeletesTheFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("退出 button") << "button";
    QTest::newRow("title bar close") << "close";
    QTest::newRow("Alt+F4") << "alt-f4";
}

void tst_Startup::closingDeletesTheFile()
{
    QFETCH(QString, how);
    WindowFixture window;
    QVERIFY(QFile::exists(databaseFile()));
    if (how == QLatin1String("button")) {
        QTest::mouseClick(window.button("Button_Close"), Qt::LeftButton);
    } else if (how == QLatin1String("close")) {
        window.form()->close();
    } else {
        // The window manager turns Alt+F4 into a close request for the window.
        QCloseEvent request;
        QApplication::sendEvent(window.form(), &request);
        QVERIFY(request.isAccepted());
    }
    QVERIFY(!QFile::exists(databaseFile()));
}

void tst_Startup::staleFileIsReplaced()
{
    {
        QFile stale(databaseFile());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("left behind by a crash");
    }
    WindowFixture window;
    QVERIFY(window.messages.isEmpty());
    QCOMPARE(fileBytes(databaseFile()), resourceBytes());
    QVERIFY(window.grid()->model()->rowCount() > 0);
}

void tst_Startup::plantedLinkIsNotFollowed()
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("victim"));
    {
        QFile victim(target);
        QVERIFY(victim.open(QIODevice::WriteOnly));
        victim.write("must stay as it is");
    }
    QVERIFY(QFile::link(target, databaseFile()));

    {
        WindowFixture window;
        QVERIFY(!QFileInfo(databaseFile()).isSymLink());
        QCOMPARE(fileBytes(databaseFile()), resourceBytes());
    }
    QCOMPARE(fileBytes(target), QByteArray("must stay as it is"));
}

void tst_Startup::secondCopyFailsAndLeavesTheFirstAlone()
{
    WindowFixture first;
    const int rows = first.grid()->model()->rowCount();
    {
        WindowFixture second;
        QCOMPARE(second.messages.size(), 1);
        QCOMPARE(second.messages[0].text, startupFailure);
        QCOMPARE(second.grid()->model()->rowCount(), 0);
        QCOMPARE(second.status(), QString());
    }
    QCOMPARE(fileBytes(databaseFile()), resourceBytes());
    QTest::mouseClick(first.button("Button_Refresh"), Qt::LeftButton);
    QVERIFY(first.messages.isEmpty());
    QCOMPARE(first.grid()->model()->rowCount(), rows);
}

void tst_Startup::unwritableTemporaryDirectory_data()
{
    QTest::addColumn<QString>("directory");
    QTest::newRow("missing directory") << QStringLiteral("does-not-exist");
    QTest::newRow("a file, not a directory") << QStringLiteral("plain-file");
}

void tst_Startup::unwritableTemporaryDirectory()
{
    QFETCH(QString, directory);
    {
        QFile plain(QDir::tempPath() + QStringLiteral("/plain-file"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", (QDir::tempPath() + u'/' + directory).toLocal8Bit());
    {
        WindowFixture window;
        QCOMPARE(window.messages.size(), 1);
        QCOMPARE(window.messages[0].kind, Dialogs::Kind::Plain);
        QCOMPARE(window.messages[0].text, startupFailure);
        QVERIFY(window.form()->isVisible());
        QCOMPARE(window.form()->windowTitle(), QStringLiteral("Velmora1.01.20160122"));
        QCOMPARE(window.grid()->model()->rowCount(), 0);
        QCOMPARE(window.status(), QString());

        QTest::mouseClick(window.button("Button_Refresh"), Qt::LeftButton);
        QCOMPARE(window.messages.size(), 2);
        QCOMPARE(window.messages[1].kind, Dialogs::Kind::ErrorReport);
        QCOMPARE(window.messages[1].text, Texts::readErrorText());
        QCOMPARE(window.status(), QString());
    }
    qputenv("TMPDIR", saved);
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
