// The program's one window. It owns every control and the three data components
// (the connection, the one query and the data source that feeds the grid). Every
// user action is a handler named after its control and event; the handlers read
// the controls' texts when they need them and keep no copies, so the controls and
// the query hold all state. Text building lives in Texts and WebLinks, the
// temporary database file in res.
#pragma once

#include "res.h"

#include <QWidget>

class AdoConnection;
class AdoQuery;
class DataSource;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableView;

class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Start-up: writes out the database, opens it and shows the list. Any failure
    // ends in one message; the window opens all the same.
    void FormCreate();

    // The temporary database file: the temporary directory, a separator, "_vlmr.dll";
    // empty when there is no temporary directory.
    static QString databasePath();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createBanner();
    void createListPage();
    void createAboutPage();
    void createBottomStrip();
    void createStatusBar();
    void setTabOrders();

    QString openList();
    void setStatusText(const QString &text);
    void showCurrentName();
    bool isGridPart(QObject *object) const;

    void FormClose();
    void Button_CloseClick();
    void Button_RefreshClick();
    void Button_SearchClick();
    void searchkeywordClick();
    void searchkeywordDblClick();
    void searchkeywordEnter();
    void DBGrid1CellClick();
    void Button_CopyClick();
    void Button_WebClick();
    void Button_UpdataClick();
    void Image1Click();
    void Label3Click();
    bool GridWindowProc(QEvent *event);
    bool postGridRow();

    QLabel *Image1;
    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    QGroupBox *GroupBox1;
    QTableView *DBGrid1;
    QPushButton *Button_Copy;
    QPushButton *Button_Refresh;
    QPushButton *Button_Search;
    QLineEdit *searchkeyword;
    QPlainTextEdit *Memo_Info;
    QGroupBox *GroupBox2;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLineEdit *Edit_SoftVer;
    QPlainTextEdit *Memo1;
    QLabel *Label6;
    QStatusBar *StatusBar1;
    QLabel *StatusPanel0;
    QLabel *StatusPanel1;
    QPushButton *Button_Close;
    QPushButton *Button_Updata;
    QPushButton *Button_Web;

    AdoConnection *ADOConnection1;
    AdoQuery *ADOQuery1;
    DataSource *DataSource1;

    ExclusiveFile m_databaseFile;
    bool m_gridWheelInstalled = false;
};
