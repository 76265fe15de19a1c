// The two ways into the search by herb. The list's context menu (a right click on
// a row; the Menu key or Shift+F10 on the current row) holds "查找含有……的方剂"
// with a submenu of that row's herbs, in the order its composition names them.
// The detail memo's own context menu gains "查找含有「X」的方剂" when the memo's
// selection is exactly one herb of the prescription it shows. Choosing a herb
// only says so; the window runs the search.
#pragma once

#include <QObject>
#include <QStringList>

class QAction;
class QMenu;
class QPlainTextEdit;
class QPoint;
class QTableView;
class QWidget;

class HerbMenus : public QObject
{
    Q_OBJECT
public:
    HerbMenus(QTableView *grid, QPlainTextEdit *memo, QObject *parent);

    // The herbs of the composition in a detail text, from its 【组成】 line.
    static QStringList detailHerbs(const QString &detailText);

signals:
    void herbChosen(const QString &herb);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool gridEvent(QObject *watched, QEvent *event);
    bool memoEvent(QObject *watched, QEvent *event);
    void showGridMenu(int row, const QPoint &globalPos, bool byKeyboard);
    void showMemoMenu(const QPoint &viewportPos, bool byKeyboard);
    QPoint currentCellCorner() const;
    QStringList rowHerbs(int row) const;
    void runMenu(QMenu *menu, const QPoint &globalPos, const QList<QAction *> &herbActions,
                 bool byKeyboard);

    QTableView *m_grid;
    QWidget *m_gridViewport;
    QPlainTextEdit *m_memo;
    QWidget *m_memoViewport;
};
