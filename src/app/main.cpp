// Orchardine: the composition root.
#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel l("Orchardine");
    l.show();
    return app.exec();
}
