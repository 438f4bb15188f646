// The baseline of bench_startup: an empty main window of the application's size, nothing else.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setObjectName(QStringLiteral("main"));
    window.resize(1280, 820);
    window.show();
    return app.exec();
}
