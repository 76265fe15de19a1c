// The list's grid: a table view with the data grid's editing keys over the
// query's row buffer. Insert starts a new row at the current one; Down on the last
// row and Tab past the last cell of the last row append one; Ctrl+Delete deletes
// the current row once the user confirms; Esc with no cell editor open cancels the
// row's changes (an open editor takes Esc itself and drops only its own text).
// Leaving the grid cancels a new row that was not changed. Cell editors hand their
// text over before the query posts or the current row moves; they take text of any
// length, and a value too long for its column is refused when the row is posted.
#pragma once

#include <QTableView>

class AdoQuery;
class DataSource;
struct PostError;

class DBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);

    // Shows `source` and edits its query.
    void setDataSource(DataSource *source);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void announceCurrentCell();
    void commitEditors();
    bool appendRow();
    void deleteCurrentRow();
    int edgeColumn(bool last) const;

    DataSource *m_source = nullptr;
    AdoQuery *m_query = nullptr;
};

// Tells the user why the row could not be posted, or why the current row did not
// move; an error of a closed query is reported with its own text.
void showPostError(const AdoQuery *query, const PostError &error);
