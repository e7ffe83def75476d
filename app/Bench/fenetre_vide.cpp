// The yardstick of the start-up benchmark: a minimal Qt Quick application showing one empty
// window. It says "pret" on its standard output once the window's first frame is drawn.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine moteur;
    moteur.loadData("import QtQuick\nWindow { visible: true; width: 400; height: 300 }\n");
    if (moteur.rootObjects().isEmpty())
        return 1;
    auto *const fenetre = qobject_cast<QQuickWindow *>(moteur.rootObjects().first());
    if (!fenetre)
        return 1;
    QObject::connect(
        fenetre, &QQuickWindow::frameSwapped, fenetre,
        [] {
            std::fputs("pret\n", stdout);
            std::fflush(stdout);
        },
        Qt::SingleShotConnection);
    return QGuiApplication::exec();
}
