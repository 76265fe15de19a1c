// The detail view: the labelled text a click on a row puts into the memo, the
// clicks and moves that leave it alone, and copying it to the clipboard.
#include "UserInput.h"
#include "WindowFixture.h"

#include "DataTable.h"
#include "WebLinks.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QWheelEvent>

namespace {

const QStringList labels = {
    "【方名】", "【出处】", "【分类】", "【组成】", "【方诀】", "【功用】", "【主治】",
    "【用法】", "【禁忌】", "【方解】", "【化裁】", "【附方】", "【附注】", "【文献】",
};

const QString copied = QStringLiteral("该信息已经拷贝到剪切板.");
const QString nothingToCopy = QStringLiteral("请选择一条信息再复制！");

// What the memo reports for the fourteen values as shown, in position order 1 to
// 14. The memo hands every line break back as "\n".
QString memoText(const QStringList &shown)
{
    QString text;
    for (int i = 0; i < labels.size(); ++i)
        text += u'\n' + labels[i] + shown.value(i) + u'\n';
    return text + QStringLiteral("\n【推荐】Corvelle ") + WebLinks::siteAddress();
}

// The values that WindowFixture::row(number) shows: each column's name and the
// number, the composition deciphered.
QStringList plainValues(int number)
{
    QStringList shown;
    for (int c = DataTable::Name; c <= DataTable::Literature; ++c)
        shown << DataTable::columnName(c) + QString::number(number);
    return shown;
}

QList<QVariantList> plainRows(int count)
{
    QList<QVariantList> rows;
    for (int number = 1; number <= count; ++number)
        rows << WindowFixture::row(number);
    return rows;
}

QPoint sectionCentre(const QHeaderView *header, int section)
{
    const int along = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
    const int across = (header->orientation() == Qt::Horizontal ? header->height() : header->width()) / 2;
    return header->orientation() == Qt::Horizontal ? QPoint(along, across) : QPoint(across, along);
}

// The text between "【组成】" and the next label.
QString compositionOf(const QString &memo)
{
    const QString start = QStringLiteral("【组成】");
    const int from = memo.indexOf(start);
    const int to = memo.indexOf(QStringLiteral("\n\n【方诀】"));
    if (from < 0 || to < from)
        return {};
    return memo.mid(from + start.size(), to - from - start.size());
}

} // namespace

class tst_Detail : public QObject
{
    Q_OBJECT
private slots:
    void plainRowText();
    void replacements_data();
    void replacements();
    void undecipherableComposition_data();
    void undecipherableComposition();
    void actionsThatLeaveTheMemo_data();
    void actionsThatLeaveTheMemo();
    void enterShowsTheDetailAsAClickDoes_data();
    void enterShowsTheDetailAsAClickDoes();
    void everyColumnOfARowGivesTheSameText();
    void sameFieldsAfterASearch_data();
    void sameFieldsAfterASearch();
    void copyPutsTheMemoTextOnTheClipboard_data();
    void copyPutsTheMemoTextOnTheClipboard();
    void copyWithAnEmptyMemo_data();
    void copyWithAnEmptyMemo();
    void shippedCompositionsRead();
};

void tst_Detail::plainRowText()
{
    WindowFixture window;
    window.replaceRows(plainRows(3));
    QVERIFY(window.memo()->toPlainText().isEmpty());

    window.clickCell(1, DataTable::Name);

    const QString text = window.memo()->toPlainText();
    QCOMPARE(text,
             QStringLiteral("\n【方名】方名2\n\n【出处】出处2\n\n【分类】分类2\n\n【组成】组成2\n\n"
                            "【方诀】方诀2\n\n【功用】功用2\n\n【主治】主治2\n\n【用法】用法2\n\n"
                            "【禁忌】禁忌2\n\n【方解】方解2\n\n【化裁】化裁2\n\n【附方】附方2\n\n"
                            "【附注】附注2\n\n【文献】文献2\n\n【推荐】Corvelle ")
                 + WebLinks::siteAddress());
    QCOMPARE(text.split(u'\n').size(), 30);
    QCOMPARE(window.memo()->document()->blockCount(), 30);
    QVERIFY(window.messages.isEmpty());
}

void tst_Detail::replacements_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("【 inside a value") << int(DataTable::Functions) << QVariant("清热【解毒】") << "清热\n【解毒】";
    QTest::newRow("【 at the start of a value") << int(DataTable::Notes) << QVariant("【按】甲") << "\n【按】甲";
    QTest::newRow("# removed from a value") << int(DataTable::Name) << QVariant("#方#名#") << "方名";
    QTest::newRow("full-width ＃ stays") << int(DataTable::Name) << QVariant("方＃名") << "方＃名";
    QTest::newRow("value of only #") << int(DataTable::Verse) << QVariant("###") << "";
    QTest::newRow("# removed from the deciphered composition")
        << int(DataTable::Composition) << QVariant(WindowFixture::enciphered("麻黄#9克 桂枝6克#")) << "麻黄9克 桂枝6克";
    QTest::newRow("【 inside the deciphered composition")
        << int(DataTable::Composition) << QVariant(WindowFixture::enciphered("甘草6克【炙】")) << "甘草6克\n【炙】";
    QTest::newRow("<br> inside the deciphered composition")
        << int(DataTable::Composition) << QVariant(WindowFixture::enciphered("麻黄9克<br>桂枝6克")) << "麻黄9克\n桂枝6克";
    QTest::newRow("<br> becomes a line break") << int(DataTable::Usage) << QVariant("一日<br>两次") << "一日\n两次";
    QTest::newRow("<br> at both ends") << int(DataTable::Usage) << QVariant("<br>水煎<br>") << "\n水煎\n";
    QTest::newRow("<br><br> gives two breaks") << int(DataTable::Usage) << QVariant("甲<br><br>乙") << "甲\n\n乙";
    QTest::newRow("upper-case <BR> stays") << int(DataTable::Usage) << QVariant("一日<BR>两次") << "一日<BR>两次";
    QTest::newRow("mixed-case <Br> stays") << int(DataTable::Usage) << QVariant("一日<Br>两次") << "一日<Br>两次";
    QTest::newRow("<br/> stays") << int(DataTable::Usage) << QVariant("一日<br/>两次") << "一日<br/>两次";
    QTest::newRow("<br /> stays") << int(DataTable::Usage) << QVariant("一日<br />两次") << "一日<br />两次";
    QTest::newRow("# inside <br>") << int(DataTable::Cautions) << QVariant("忌<b#r>生冷") << "忌\n生冷";
    QTest::newRow("# on every side of <br>") << int(DataTable::Cautions) << QVariant("忌#<#b#r#>#生冷") << "忌\n生冷";
    QTest::newRow("<br> split by a line break stays")
        << int(DataTable::Cautions) << QVariant("忌<b\r\nr>") << "忌<b\nr>";
    QTest::newRow("empty value") << int(DataTable::Notes) << QVariant("") << "";
    QTest::newRow("NULL value") << int(DataTable::Related) << QVariant() << "";
    QTest::newRow("NULL composition") << int(DataTable::Composition) << QVariant() << "";
    QTest::newRow("CR LF inside a value") << int(DataTable::Explanation) << QVariant("君药\r\n臣药") << "君药\n臣药";
    QTest::newRow("CR LF at the end of a value") << int(DataTable::Literature) << QVariant("文献\r\n") << "文献\n";
}

void tst_Detail::replacements()
{
    QFETCH(int, position);
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);

    WindowFixture window;
    window.replaceRows({WindowFixture::row(1), WindowFixture::row(2, {{position, stored}})});
    window.clickCell(1, DataTable::Category);

    QStringList expected = plainValues(2);
    expected[position - DataTable::Name] = shown;
    QCOMPARE(window.memo()->toPlainText(), memoText(expected));
    QVERIFY(window.messages.isEmpty());
}

void tst_Detail::undecipherableComposition_data()
{
    QTest::addColumn<QVariant>("stored");

    const QString valid = WindowFixture::enciphered(QStringLiteral("麻黄9克"));
    QTest::newRow("plain Chinese text") << QVariant("麻黄9克 桂枝6克");
    QTest::newRow("letters that are no hex digits") << QVariant("XYZW");
    QTest::newRow("odd garbage after valid digits") << QVariant(valid + "G");
    QTest::newRow("space between valid digits") << QVariant(valid.left(8) + ' ' + valid.mid(8));
    QTest::newRow("line break after valid digits") << QVariant(valid + "\r\n");
    QTest::newRow("sign before valid digits") << QVariant('-' + valid);
    QTest::newRow("full-width digits") << QVariant("０１２３４５６７");
    QTest::newRow("character outside the code page") << QVariant(QStringLiteral("AB\U0001F600CD"));
    QTest::newRow("empty") << QVariant("");
}

void tst_Detail::undecipherableComposition()
{
    QFETCH(QVariant, stored);

    WindowFixture window;
    window.replaceRows({WindowFixture::row(1, {{DataTable::Composition, stored}})});
    window.clickCell(0, DataTable::Name);

    QStringList expected = plainValues(1);
    expected[DataTable::Composition - DataTable::Name].clear();
    QCOMPARE(window.memo()->toPlainText(), memoText(expected));
    QVERIFY(window.messages.isEmpty());
}

void tst_Detail::actionsThatLeaveTheMemo_data()
{
    QTest::addColumn<QString>("action");

    QTest::newRow("click on a column title") << "column title";
    QTest::newRow("click on the row indicator") << "row indicator";
    QTest::newRow("resizing a column") << "resize column";
    QTest::newRow("click inside the open cell editor") << "editor";
    QTest::newRow("press on a cell, not yet released") << "press";
    QTest::newRow("arrow keys") << "keys";
    QTest::newRow("mouse wheel") << "wheel";
    QTest::newRow("right-button click on a cell") << "right button";
    QTest::newRow("click below the last row") << "below rows";
}

void tst_Detail::actionsThatLeaveTheMemo()
{
    QFETCH(QString, action);

    WindowFixture window;
    window.replaceRows(plainRows(4));
    window.clickCell(0, DataTable::Name);
    const QString before = window.memo()->toPlainText();
    QCOMPARE(before, memoText(plainValues(1)));

    QTableView *grid = window.grid();
    QHeaderView *titles = grid->horizontalHeader();
    QHeaderView *indicator = grid->verticalHeader();
    int expectedRow = 0;
    if (action == QLatin1String("column title")) {
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          sectionCentre(titles, DataTable::Source));
    } else if (action == QLatin1String("row indicator")) {
        QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {}, sectionCentre(indicator, 2));
        expectedRow = -1; // whether the row indicator moves the row is the list's business
    } else if (action == QLatin1String("resize column")) {
        const int width = grid->columnWidth(DataTable::Name);
        const QPoint edge(titles->sectionViewportPosition(DataTable::Name) + width - 1,
                          titles->height() / 2);
        QTest::mousePress(titles->viewport(), Qt::LeftButton, {}, edge);
        QTest::mouseMove(titles->viewport(), edge + QPoint(40, 0));
        QTest::mouseRelease(titles->viewport(), Qt::LeftButton, {}, edge + QPoint(40, 0));
        QVERIFY(grid->columnWidth(DataTable::Name) != width);
    } else if (action == QLatin1String("editor")) {
        const QModelIndex cell = grid->model()->index(1, DataTable::Name);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        QWidget *editor = grid->indexWidget(cell);
        if (!editor)
            editor = grid->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTest::mouseClick(editor, Qt::LeftButton, {}, editor->rect().center());
        expectedRow = 1;
    } else if (action == QLatin1String("press")) {
        const QModelIndex cell = grid->model()->index(3, DataTable::Source);
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        expectedRow = 3;
    } else if (action == QLatin1String("keys")) {
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Up);
        expectedRow = 1;
    } else if (action == QLatin1String("wheel")) {
        turnWheel(grid->viewport(), -120);
        turnWheel(grid->viewport(), -120);
        expectedRow = 2;
    } else if (action == QLatin1String("right button")) {
        const QModelIndex cell = grid->model()->index(3, DataTable::Name);
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, grid->visualRect(cell).center());
        expectedRow = -1; // whether a right click moves the row is not the point here
    } else {
        const QRect last = grid->visualRect(grid->model()->index(3, DataTable::Name));
        QVERIFY(last.bottom() + 10 < grid->viewport()->height());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 10));
        expectedRow = -1; // an empty area leaves the current row where it is or clears it
    }

    if (expectedRow >= 0)
        QCOMPARE(window.currentRow(), expectedRow);
    QCOMPARE(window.memo()->toPlainText(), before);
    QVERIFY(window.messages.isEmpty());
}

void tst_Detail::enterShowsTheDetailAsAClickDoes_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("inEditor");
    QTest::addColumn<bool>("shows");

    QTest::newRow("Enter") << Qt::Key_Return << Qt::KeyboardModifiers() << false << true;
    QTest::newRow("Enter on the keypad") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                         << false << true;
    QTest::newRow("Enter in an open cell editor") << Qt::Key_Return << Qt::KeyboardModifiers() << true
                                                  << false;
    QTest::newRow("Shift+Enter") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ShiftModifier) << false
                                 << false;
    QTest::newRow("Ctrl+Enter") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ControlModifier) << false
                                << false;
}

// Enter on the list shows the current row, as a click on it does; an open editor
// takes Enter itself.
void tst_Detail::enterShowsTheDetailAsAClickDoes()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, inEditor);
    QFETCH(bool, shows);

    WindowFixture window;
    window.form()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.form()));
    window.replaceRows(plainRows(4));
    window.clickCell(0, DataTable::Name);
    const QString before = window.memo()->toPlainText();
    QTableView *grid = window.grid();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(window.currentRow(), 2);
    QCOMPARE(window.memo()->toPlainText(), before);
    if (inEditor) {
        QTest::keyClick(grid, Qt::Key_F2);
        QVERIFY(QApplication::focusWidget() != grid);
    }
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);

    // An editor closes once the event loop runs.
    QTRY_COMPARE(QApplication::focusWidget(), grid);
    QCOMPARE(window.memo()->toPlainText(), shows ? memoText(plainValues(3)) : before);
    QCOMPARE(window.currentRow(), 2);
    QVERIFY(window.messages.isEmpty());
}

void tst_Detail::everyColumnOfARowGivesTheSameText()
{
    WindowFixture window;
    window.replaceRows(plainRows(3));
    const QString expected = memoText(plainValues(3));
    for (int column : {DataTable::Name, DataTable::Source, DataTable::Category}) {
        window.clickCell(0, DataTable::Name); // another row in between
        QCOMPARE(window.memo()->toPlainText(), memoText(plainValues(1)));
        window.clickCell(2, column);
        QVERIFY2(window.memo()->toPlainText() == expected,
                 qPrintable(QStringLiteral("column %1").arg(column)));
    }
}

void tst_Detail::sameFieldsAfterASearch_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<int>("number"); // the prescription clicked after the search
    QTest::addColumn<bool>("found");

    QTest::newRow("found by name") << "方名2" << 2 << true;
    QTest::newRow("found by indications") << "主治3" << 3 << true;
    QTest::newRow("nothing found, every row listed") << "无此方" << 2 << false;
}

void tst_Detail::sameFieldsAfterASearch()
{
    QFETCH(QString, keyword);
    QFETCH(int, number);
    QFETCH(bool, found);

    WindowFixture window;
    window.replaceRows(plainRows(3));
    window.clickCell(number - 1, DataTable::Name);
    const QString fromList = window.memo()->toPlainText();
    QCOMPARE(fromList, memoText(plainValues(number)));
    const QStringList listTitles = window.visibleTitles();

    window.keyword()->setFocus();
    window.keyword()->selectAll();
    typeText(window.keyword(), keyword);
    QTest::mouseClick(window.button("Button_Search"), Qt::LeftButton);
    QCOMPARE(window.messages.isEmpty(), found);
    window.messages.clear();
    QVERIFY(window.visibleTitles() != listTitles);

    QAbstractItemModel *model = window.grid()->model();
    QCOMPARE(model->columnCount(), int(DataTable::ColumnCount));
    int row = -1;
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, DataTable::Name).data().toString() == QStringLiteral("方名%1").arg(number))
            row = r;
    }
    QVERIFY(row >= 0);
    // The right-most column shown, one the list does not show.
    int column = -1;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (!window.grid()->isColumnHidden(c))
            column = c;
    }
    QVERIFY(column > DataTable::Category);

    window.memo()->clear();
    window.clickCell(row, column);
    QCOMPARE(window.memo()->toPlainText(), fromList);
    QVERIFY(window.messages.isEmpty());
}

void tst_Detail::copyPutsTheMemoTextOnTheClipboard_data()
{
    QTest::addColumn<bool>("clickRow");
    QTest::addColumn<QString>("typed"); // typed at the end of the memo

    QTest::newRow("the detail text as shown") << true << "";
    QTest::newRow("the detail text with the user's note") << true << "自己的笔记 note";
    QTest::newRow("only what the user typed") << false << "只有这一行";
    QTest::newRow("a single space") << false << " ";
}

void tst_Detail::copyPutsTheMemoTextOnTheClipboard()
{
    QFETCH(bool, clickRow);
    QFETCH(QString, typed);

    WindowFixture window;
    window.replaceRows(plainRows(2));
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("sentinel"));
    QString expected;
    if (clickRow) {
        window.clickCell(1, DataTable::Source);
        expected = memoText(plainValues(2));
    }
    if (!typed.isEmpty()) {
        window.memo()->setFocus();
        QTest::keyClick(window.memo(), Qt::Key_End, Qt::ControlModifier);
        typeText(window.memo(), typed);
        expected += typed;
    }
    QCOMPARE(window.memo()->toPlainText(), expected);

    QTest::mouseClick(window.button("Button_Copy"), Qt::LeftButton);

    QCOMPARE(clipboard->text(), expected);
    // Plain text only: a word processor must not receive the memo's font as HTML.
    QCOMPARE(clipboard->mimeData()->formats(), QStringList{QStringLiteral("text/plain")});
    QCOMPARE(window.messages.size(), 1);
    QCOMPARE(window.messages[0].text, copied);
    QCOMPARE(window.messages[0].kind, Dialogs::Kind::Plain);
    const QTextCursor selection = window.memo()->textCursor();
    QCOMPARE(selection.selectionStart(), 0);
    QCOMPARE(selection.selectionEnd(), window.memo()->document()->characterCount() - 1);
    QCOMPARE(window.memo()->toPlainText(), expected);

    // The next click on a row replaces the user's edits.
    if (clickRow) {
        window.clickCell(1, DataTable::Name);
        QCOMPARE(window.memo()->toPlainText(), memoText(plainValues(2)));
    }
}

void tst_Detail::copyWithAnEmptyMemo_data()
{
    QTest::addColumn<bool>("clickRow"); // then the user deletes the whole text

    QTest::newRow("before any row is clicked") << false;
    QTest::newRow("after the user deleted the text") << true;
}

void tst_Detail::copyWithAnEmptyMemo()
{
    QFETCH(bool, clickRow);

    WindowFixture window;
    window.replaceRows(plainRows(2));
    if (clickRow) {
        window.clickCell(0, DataTable::Name);
        QVERIFY(!window.memo()->toPlainText().isEmpty());
        window.memo()->setFocus();
        QTest::keyClick(window.memo(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.memo(), Qt::Key_Delete);
    }
    QVERIFY(window.memo()->toPlainText().isEmpty());
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("sentinel"));

    QTest::mouseClick(window.button("Button_Copy"), Qt::LeftButton);

    QCOMPARE(window.messages.size(), 1);
    QCOMPARE(window.messages[0].text, nothingToCopy);
    QCOMPARE(window.messages[0].kind, Dialogs::Kind::Plain);
    QCOMPARE(clipboard->text(), QStringLiteral("sentinel"));
}

// A new user clicking through the shipped list reads every prescription, its
// composition deciphered into real text.
void tst_Detail::shippedCompositionsRead()
{
    WindowFixture window;
    const int rows = window.grid()->model()->rowCount();
    QVERIFY(rows > 0);
    for (int row = 0; row < rows; ++row) {
        window.clickCell(row, DataTable::Name);
        const QString text = window.memo()->toPlainText();
        const QString name = window.grid()->model()->index(row, DataTable::Name).data().toString();
        QVERIFY2(text.startsWith(QStringLiteral("\n【方名】") + name + u'\n'), qPrintable(name));
        const QString composition = compositionOf(text);
        const auto cjk = [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; };
        QVERIFY2(std::any_of(composition.begin(), composition.end(), cjk), qPrintable(name));
        QVERIFY2(std::any_of(composition.begin(), composition.end(), [](QChar c) { return c.isDigit(); }),
                 qPrintable(name + u' ' + composition));
        QVERIFY2(!composition.contains(QChar::ReplacementCharacter), qPrintable(name + u' ' + composition));
        QVERIFY2(!text.contains(QChar::ReplacementCharacter), qPrintable(name));
        QVERIFY2(text.endsWith(QStringLiteral("\n\n【推荐】Corvelle ") + WebLinks::siteAddress()),
                 qPrintable(name));
    }
    QVERIFY(window.messages.isEmpty());
}

QTEST_MAIN(tst_Detail)
#include "tst_detail.moc"
