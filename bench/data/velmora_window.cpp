// The real window in the data benchmark: the program's own start-up and handlers,
// with the database taken from a resource file named on the command line instead
// of the one the program carries.
//
// usage: velmora_bench_window --origin NANOSECONDS --resource DATABASE.rcc

#include "BenchWindow.h"
#include "Dialogs.h"
#include "SilverStyle.h"
#include "Unit1.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResource>
#include <QTableView>

namespace {

class VelmoraWindow : public BenchWindow
{
public:
    VelmoraWindow()
    {
        m_form.FormCreate();
    }
    ~VelmoraWindow() override { m_form.close(); }

    QWidget *window() const override { return const_cast<TForm1 *>(&m_form); }
    QTableView *grid() const override { return control<QTableView>("DBGrid1"); }
    QWidget *detail() const override { return control<QPlainTextEdit>("Memo_Info")->viewport(); }
    void refresh() override { control<QPushButton>("Button_Refresh")->click(); }
    void search(const QString &keyword) override
    {
        control<QLineEdit>("searchkeyword")->setText(keyword);
        control<QPushButton>("Button_Search")->click();
    }

private:
    template <typename T>
    T *control(const char *name) const
    {
        return m_form.findChild<T *>(QString::fromLatin1(name));
    }

    TForm1 m_form;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const auto origin = originFromArguments();
    if (!QResource::registerResource(argumentValue("--resource")))
        benchFailure(QStringLiteral("cannot register the resource file"));
    // A search that finds nothing says so; any other message is a failure.
    bool started = false;
    Dialogs::setMessageHook([&started](Dialogs::Kind kind, const QString &text) {
        if (!started || kind == Dialogs::Kind::ErrorReport)
            benchFailure(QStringLiteral("the window showed: ") + text);
    });
    if (const QString error = applySilverStyle(app); !error.isEmpty())
        benchFailure(error);
    QApplication::setApplicationName(QStringLiteral("Velmora"));

    VelmoraWindow window;
    started = true;
    runScenario(window, origin);
    return 0;
}
