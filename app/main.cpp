#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Numbrook");
    QLabel window("Numbrook");
    window.resize(1000, 680);
    window.show();
    return QApplication::exec();
}
