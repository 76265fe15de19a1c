#include "HerbMenus.h"

#include "DataTable.h"
#include "HerbIndex.h"
#include "Texts.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

const QString compositionLabel = QStringLiteral("【组成】");

// The keys that ask for a context menu. Where the system also sends a context
// menu request for one, it comes first, and the menu it opens takes the key.
bool isMenuKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier)
        || (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

const QContextMenuEvent *contextMenuEvent(const QEvent *event, QContextMenuEvent::Reason reason)
{
    if (event->type() != QEvent::ContextMenu)
        return nullptr;
    const auto *menuEvent = static_cast<const QContextMenuEvent *>(event);
    return menuEvent->reason() == reason ? menuEvent : nullptr;
}

// Qt opens a menu with no entry current, and a screen reader then says nothing.
// A menu opened from the keyboard makes its first entry that can be chosen
// current once it shows, so that its user hears where the menu's focus stands.
void openOnFirstUsableEntry(QMenu *menu)
{
    QTimer::singleShot(0, menu, [menu] {
        const QList<QAction *> actions = menu->actions();
        const auto usable = std::find_if(actions.begin(), actions.end(), [](QAction *action) {
            return action->isEnabled() && !action->isSeparator();
        });
        if (usable != actions.end())
            menu->setActiveAction(*usable);
    });
}

} // namespace

HerbMenus::HerbMenus(QTableView *grid, QPlainTextEdit *memo, QObject *parent)
    : QObject(parent)
    , m_grid(grid)
    , m_gridViewport(grid->viewport())
    , m_memo(memo)
    , m_memoViewport(memo->viewport())
{
    for (QWidget *watched : {static_cast<QWidget *>(grid), m_gridViewport,
                             static_cast<QWidget *>(memo), m_memoViewport})
        watched->installEventFilter(this);
}

QStringList HerbMenus::detailHerbs(const QString &detailText)
{
    const qsizetype label = detailText.indexOf(compositionLabel);
    if (label < 0)
        return {};
    const qsizetype start = label + compositionLabel.size();
    qsizetype end = start;
    while (end < detailText.size() && detailText[end] != u'\r' && detailText[end] != u'\n'
           && detailText[end] != QChar::ParagraphSeparator)
        ++end;
    return HerbIndex::herbNames(detailText.sliced(start, end - start));
}

// The watched widgets are told of their own destruction too, when they are no
// longer what they were built as: they are only compared here, never called.
bool HerbMenus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid || watched == m_gridViewport)
        return gridEvent(watched, event);
    if (watched == m_memo || watched == m_memoViewport)
        return memoEvent(watched, event);
    return false;
}

// A right click asks the viewport for the row under the pointer; the keys and a
// keyboard request to the grid itself ask for the current row.
bool HerbMenus::gridEvent(QObject *watched, QEvent *event)
{
    if (watched == m_gridViewport) {
        const QContextMenuEvent *click = contextMenuEvent(event, QContextMenuEvent::Mouse);
        if (!click)
            return false;
        if (const int row = m_grid->rowAt(click->pos().y()); row >= 0)
            showGridMenu(row, click->globalPos(), false);
        return true;
    }
    if (!isMenuKey(event) && !contextMenuEvent(event, QContextMenuEvent::Keyboard))
        return false;
    if (const int row = m_grid->currentIndex().row(); row >= 0)
        showGridMenu(row, currentCellCorner(), true);
    return true;
}

bool HerbMenus::memoEvent(QObject *watched, QEvent *event)
{
    if (watched == m_memoViewport) {
        const QContextMenuEvent *click = contextMenuEvent(event, QContextMenuEvent::Mouse);
        if (!click)
            return false;
        showMemoMenu(click->pos(), false);
        return true;
    }
    if (!isMenuKey(event) && !contextMenuEvent(event, QContextMenuEvent::Keyboard))
        return false;
    showMemoMenu(m_memo->cursorRect().bottomLeft(), true);
    return true;
}

void HerbMenus::showGridMenu(int row, const QPoint &globalPos, bool byKeyboard)
{
    QMenu menu(m_grid);
    menu.setAccessibleName(QStringLiteral("方剂列表菜单"));
    QMenu *herbs = menu.addMenu(QStringLiteral("查找含有……的方剂"));
    herbs->setAccessibleName(herbs->title());
    QList<QAction *> herbActions;
    for (const QString &herb : rowHerbs(row)) {
        herbActions << herbs->addAction(herb);
        herbActions.last()->setData(herb);
    }
    herbs->setEnabled(!herbActions.isEmpty());
    runMenu(&menu, globalPos, herbActions, byKeyboard);
}

// Qt's own menu of the memo, with the search first when the selection is one of
// the shown prescription's herbs.
void HerbMenus::showMemoMenu(const QPoint &viewportPos, bool byKeyboard)
{
    std::unique_ptr<QMenu> menu(m_memo->createStandardContextMenu(viewportPos));
    menu->setAccessibleName(QStringLiteral("方剂详情菜单"));
    const QString selection = m_memo->textCursor().selectedText();
    QList<QAction *> herbActions;
    if (!selection.isEmpty() && detailHerbs(m_memo->toPlainText()).contains(selection)) {
        auto *find = new QAction(QStringLiteral("查找含有「%1」的方剂").arg(selection), menu.get());
        QAction *first = menu->actions().value(0);
        menu->insertAction(first, find);
        menu->insertSeparator(first);
        find->setData(selection);
        herbActions << find;
    }
    runMenu(menu.get(), m_memo->viewport()->mapToGlobal(viewportPos), herbActions, byKeyboard);
}

// Each herb entry holds its herb; Qt's own entries do their own work.
void HerbMenus::runMenu(QMenu *menu, const QPoint &globalPos, const QList<QAction *> &herbActions,
                        bool byKeyboard)
{
    if (byKeyboard)
        openOnFirstUsableEntry(menu);
    QAction *chosen = menu->exec(globalPos);
    if (herbActions.contains(chosen))
        emit herbChosen(chosen->data().toString());
}

QStringList HerbMenus::rowHerbs(int row) const
{
    const QString stored = m_grid->model()->index(row, DataTable::Composition).data().toString();
    return HerbIndex::herbNames(Texts::compositionText(stored));
}

// Where a menu for the current row opens: below its name cell, on screen.
QPoint HerbMenus::currentCellCorner() const
{
    const QModelIndex current = m_grid->currentIndex();
    m_grid->scrollTo(current);
    const QRect cell = m_grid->visualRect(current.siblingAtColumn(DataTable::Name));
    return m_grid->viewport()->mapToGlobal(cell.bottomLeft());
}
