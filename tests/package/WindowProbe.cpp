// Loaded into the packaged program with LD_PRELOAD: once the program's event
// loop runs, it prints what the user would see (any message box, then the
// window's title, the number of rows in the list and the status text) and closes
// the window with its own button, as the user does.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <cstdio>

namespace {

void print(const char *what, const QString &text)
{
    std::printf("%s: %s\n", what, text.toUtf8().constData());
    std::fflush(stdout);
}

// A box shown during start-up runs before the window is shown: report it and
// answer it, so that start-up goes on.
bool answerMessageBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible()) {
            print("message", box->text());
            box->accept();
            return true;
        }
    }
    return false;
}

QWidget *shownWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("Form1") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

void inspect()
{
    const bool answered = answerMessageBox();
    QWidget *window = shownWindow();
    if (answered || !window) {
        QTimer::singleShot(50, inspect);
        return;
    }
    print("title", window->windowTitle());
    const auto *grid = window->findChild<QTableView *>(QStringLiteral("DBGrid1"));
    print("rows", grid ? QString::number(grid->model()->rowCount()) : QStringLiteral("no list"));
    const auto *status = window->findChild<QLabel *>(QStringLiteral("StatusPanel0"));
    print("status", status ? status->text() : QStringLiteral("no status bar"));
    if (auto *close = window->findChild<QPushButton *>(QStringLiteral("Button_Close")))
        close->click();
    else
        window->close();
}

void start()
{
    QTimer::singleShot(0, inspect);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(start)
