#include "Dialogs.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace Dialogs {

namespace {

MessageHook &hook()
{
    static MessageHook instance;
    return instance;
}

void show(Kind kind, const QString &text)
{
    if (hook()) {
        hook()(kind, text);
        return;
    }
    QMessageBox box(kind == Kind::Plain ? QMessageBox::NoIcon : QMessageBox::Critical,
                    QCoreApplication::applicationName(), text, QMessageBox::Ok);
    box.exec();
}

} // namespace

void setMessageHook(MessageHook newHook)
{
    hook() = std::move(newHook);
}

void showMessage(const QString &text)
{
    show(Kind::Plain, text);
}

void showErrorReport(const QString &text)
{
    show(Kind::ErrorReport, text);
}

} // namespace Dialogs
