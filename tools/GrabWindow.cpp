// Saves what an X window shows as a PNG, for the project's screenshots.
//
//   grab_window window-id output.png

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: grab_window window-id output.png\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication App(argc, argv);
    bool Ok = false;
    const WId Window = QByteArray(argv[1]).toULongLong(&Ok, 0);
    const QPixmap Shot = Ok ? QGuiApplication::primaryScreen()->grabWindow(Window) : QPixmap();
    if (Shot.isNull() || !Shot.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "grab_window: cannot grab window %s\n", argv[1]);
        return 1;
    }
    return 0;
}
