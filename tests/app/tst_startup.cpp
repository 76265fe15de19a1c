// Start-up and shutdown: the caption, the temporary database file and its
// safety, and what the user sees when start-up fails.
#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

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

} // namespace

class tst_Startup : public QObject
{
    Q_OBJECT
private slots:
    void init();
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

void tst_Startup::init()
{
    QFile::remove(databaseFile());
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
        QVERIFY(!window.messages[1].text.isEmpty());
        QCOMPARE(window.status(), QString());
    }
    qputenv("TMPDIR", saved);
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
