// Start-up in an executable that carries no database.
#include "Texts.h"
#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

class tst_MissingResource : public QObject
{
    Q_OBJECT
private slots:
    void windowOpensEmptyAfterTheMessage();
};

void tst_MissingResource::windowOpensEmptyAfterTheMessage()
{
    WindowFixture window;
    QCOMPARE(window.messages.size(), 1);
    QCOMPARE(window.messages[0].text, QStringLiteral("程序发生未知错误,请联系客服！"));
    QVERIFY(window.form()->isVisible());
    QCOMPARE(window.grid()->model()->rowCount(), 0);
    QVERIFY(!QFile::exists(QDir::tempPath() + QStringLiteral("/_vlmr.dll")));

    // The wheel handling was never installed; the empty grid keeps its own.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window.grid()->viewport(), &wheel);
    QCOMPARE(window.messages.size(), 1);

    QTest::mouseClick(window.button("Button_Refresh"), Qt::LeftButton);
    QCOMPARE(window.messages.size(), 2);
    QCOMPARE(window.messages[1].kind, Dialogs::Kind::ErrorReport);
    QCOMPARE(window.messages[1].text, Texts::readErrorText());
}

QTEST_MAIN(tst_MissingResource)
#include "tst_missing_resource.moc"
