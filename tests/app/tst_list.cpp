// The list and the mouse wheel over it.
#include "DataTable.h"
#include "UserInput.h"
#include "WindowFixture.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QStyledItemDelegate>
#include <QTest>
#include <QWheelEvent>

namespace {

// Collects the region that a widget repaints.
class RepaintRecorder : public QObject
{
public:
    explicit RepaintRecorder(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
    QRegion painted;
};

} // namespace

class tst_List : public QObject
{
    Q_OBJECT
private slots:
    void wheelMovesOneRowPerEvent_data();
    void wheelMovesOneRowPerEvent();
    void wheelOverOtherControls_data();
    void wheelOverOtherControls();
    void refreshKeepsTheDetailText();
    void currentRowIsMarkedInTheNameColumn();
    void movingTheMarkerRepaintsOnlyItsOldAndNewRow_data();
    void movingTheMarkerRepaintsOnlyItsOldAndNewRow();
    void longCellShowsAsItsWholeText_data();
    void longCellShowsAsItsWholeText();
};

void tst_List::wheelMovesOneRowPerEvent_data()
{
    QTest::addColumn<QString>("start"); // "first", "middle" or "last"
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<int>("moved");

    QTest::newRow("towards the user") << "middle" << QList<int>{-120} << 1;
    QTest::newRow("away from the user") << "middle" << QList<int>{120} << -1;
    QTest::newRow("zero delta moves nothing") << "middle" << QList<int>{0} << 0;
    QTest::newRow("four small steps") << "middle" << QList<int>{-30, -30, -30, -30} << 4;
    QTest::newRow("large delta is still one row") << "middle" << QList<int>{-720} << 1;
    QTest::newRow("away at the first row") << "first" << QList<int>{120} << 0;
    QTest::newRow("towards at the last row") << "last" << QList<int>{-120} << 0;
}

void tst_List::wheelMovesOneRowPerEvent()
{
    QFETCH(QString, start);
    QFETCH(QList<int>, deltas);
    QFETCH(int, moved);

    WindowFixture window;
    QAbstractItemModel *model = window.grid()->model();
    const int rows = model->rowCount();
    QVERIFY(rows > 6);
    const int from = start == QLatin1String("first") ? 0
        : start == QLatin1String("last")             ? rows - 1
                                                      : 3;
    window.grid()->setCurrentIndex(model->index(from, 1));
    const QString memoBefore = window.memo()->toPlainText();

    for (int delta : deltas)
        turnWheel(window.grid()->viewport(), delta);

    QCOMPARE(window.currentRow(), from + moved);
    QCOMPARE(model->rowCount(), rows);
    QCOMPARE(window.memo()->toPlainText(), memoBefore);
    QVERIFY(window.messages.isEmpty());
    // The grid scrolls to keep the current row in sight.
    QVERIFY(window.grid()->viewport()->rect().intersects(
        window.grid()->visualRect(window.grid()->currentIndex())));
}

void tst_List::wheelOverOtherControls_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("memo") << "Memo_Info";
    QTest::newRow("keyword box") << "searchkeyword";
}

void tst_List::wheelOverOtherControls()
{
    QFETCH(QString, control);
    WindowFixture window;
    window.clickCell(0, 1);
    QWidget *target = window.form()->findChild<QWidget *>(control);
    QVERIFY(target);
    if (auto *memo = qobject_cast<QPlainTextEdit *>(target))
        target = memo->viewport();
    turnWheel(target, -120);
    turnWheel(target, -120);
    QCOMPARE(window.currentRow(), 0);
}

void tst_List::refreshKeepsTheDetailText()
{
    WindowFixture window;
    window.clickCell(2, 1);
    const QString detail = window.memo()->toPlainText();
    QVERIFY(!detail.isEmpty());
    QTest::mouseClick(window.button("Button_Refresh"), Qt::LeftButton);
    QCOMPARE(window.memo()->toPlainText(), detail);
    QCOMPARE(window.currentRow(), 0);
}

void tst_List::currentRowIsMarkedInTheNameColumn()
{
    WindowFixture window;
    QCOMPARE(window.grid()->currentIndex().column(), 1);

    // A click on the row indicator makes that row current.
    QHeaderView *indicator = window.grid()->verticalHeader();
    const int y = indicator->sectionViewportPosition(3) + indicator->sectionSize(3) / 2;
    QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {}, QPoint(indicator->width() / 2, y));
    QCOMPARE(window.currentRow(), 3);
    QCOMPARE(window.grid()->currentIndex().column(), 1);

    window.keyword()->setText(QStringLiteral("汤"));
    QTest::mouseClick(window.button("Button_Search"), Qt::LeftButton);
    QCOMPARE(window.currentRow(), 0);
    QCOMPARE(window.grid()->currentIndex().column(), 1);
}

void tst_List::movingTheMarkerRepaintsOnlyItsOldAndNewRow_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("click on a cell below") << "cell" << 2 << 3;
    QTest::newRow("click on a cell further up") << "cell" << 4 << 1;
    QTest::newRow("wheel turned towards the user") << "wheel" << 2 << 3;
    QTest::newRow("wheel turned away from the user") << "wheel" << 4 << 3;
}

// Moving the current row repaints the old and the new row, marker and cells,
// and nothing else of the grid.
void tst_List::movingTheMarkerRepaintsOnlyItsOldAndNewRow()
{
    QFETCH(QString, how);
    QFETCH(int, from);
    QFETCH(int, to);
    WindowFixture window;
    QTableView *grid = window.grid();
    QHeaderView *indicator = grid->verticalHeader();
    window.clickCell(from, DataTable::Name); // the grid has the focus from here on
    QCOMPARE(window.currentRow(), from);
    QCoreApplication::processEvents();

    RepaintRecorder cells(grid->viewport());
    RepaintRecorder markers(indicator->viewport());
    if (how == QLatin1String("cell"))
        window.clickCell(to, DataTable::Name);
    else
        turnWheel(grid->viewport(), to > from ? -120 : 120);
    QCOMPARE(window.currentRow(), to);
    QTRY_VERIFY(!markers.painted.isEmpty());
    QCoreApplication::processEvents();

    const auto rows = [](int top1, int top2, int height, int width) {
        return QRegion(0, top1, width, height) + QRegion(0, top2, width, height);
    };
    const QRegion markerRows = rows(indicator->sectionViewportPosition(from),
                                    indicator->sectionViewportPosition(to), indicator->defaultSectionSize(),
                                    indicator->viewport()->width());
    QCOMPARE(markerRows - markers.painted, QRegion()); // both markers are repainted
    QCOMPARE(markers.painted - markerRows, QRegion());
    const QRegion cellRows = rows(grid->rowViewportPosition(from), grid->rowViewportPosition(to),
                                  grid->rowHeight(to), grid->viewport()->width());
    QCOMPARE(cells.painted - cellRows, QRegion());
}

// The grid lays out only the start of a long value, as much as could reach the
// cell's edge: the cell looks exactly as with the whole value, elision mark
// included, whatever the characters (some take no room at all).
void tst_List::longCellShowsAsItsWholeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("Chinese characters") << QString(3000, QChar(0x70ED));
    QTest::newRow("narrow letters") << QString(3000, u'i');
    QTest::newRow("combining marks") << QStringLiteral("e\u0301").repeated(1500);
    QTest::newRow("room taken only after many format characters")
        << QString(2000, QChar(0x200B)) + QString(500, u'i');
    QTest::newRow("outside the BMP") << QStringLiteral("\U00025E27").repeated(1000);
    QTest::newRow("a line break early") << QStringLiteral("短\r\n") + QString(3000, QChar(0x70ED));
    QTest::newRow("short") << QStringLiteral("方解");
}

void tst_List::longCellShowsAsItsWholeText()
{
    QFETCH(QString, text);
    WindowFixture window;
    window.replaceRows({WindowFixture::row(1, {{DataTable::Explanation, text}})});
    window.keyword()->setText(QStringLiteral("方名1"));
    QTest::mouseClick(window.button("Button_Search"), Qt::LeftButton);
    QTableView *grid = window.grid();
    const QModelIndex cell = grid->model()->index(0, DataTable::Explanation);
    QCOMPARE(cell.data().toString(), text);
    // The cell whole in view, beside the name.
    for (int column = DataTable::Category; column < DataTable::Explanation; ++column)
        grid->setColumnHidden(column, true);
    const QRect rect = grid->visualRect(cell);
    QVERIFY(grid->viewport()->rect().contains(rect));

    const QImage shown = grid->viewport()->grab(rect).toImage();
    QAbstractItemDelegate *own = grid->itemDelegate();
    QStyledItemDelegate whole;
    grid->setItemDelegate(&whole);
    const QImage expected = grid->viewport()->grab(rect).toImage();
    grid->setItemDelegate(own);
    QCOMPARE(shown, expected);
}

QTEST_MAIN(tst_List)
#include "tst_list.moc"
