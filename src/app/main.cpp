#include "Dialogs.h"
#include "SilverStyle.h"
#include "Unit1.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (const QString error = applySilverStyle(app); !error.isEmpty())
        Dialogs::showErrorReport(error);
    QApplication::setApplicationName(QStringLiteral("Velmora"));

    TForm1 form;
    form.FormCreate();
    form.move(form.screen()->availableGeometry().center() - form.rect().center());
    form.show();
    return app.exec();
}
