// The keyword search: what it finds, what the grid and status bar show after it,
// and the keys and clicks that start it.
#include "WindowFixture.h"

#include <QTest>

class tst_Search : public QObject
{
    Q_OBJECT
private slots:
    void placeholder();
};

void tst_Search::placeholder()
{
    WindowFixture window;
}

QTEST_MAIN(tst_Search)
#include "tst_search.moc"
