// Saves what an X window shows as a PNG, for the project's screenshots;
// given a rectangle, only that part of it (of the root window: a window and
// the menu it has open).
//
//   grab_window window-id output.png [x y width height]

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 7) {
        std::fprintf(stderr, "usage: grab_window window-id output.png [x y width height]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication App(argc, argv);
    bool Ok = false;
    const WId Window = QByteArray(argv[1]).toULongLong(&Ok, 0);
    QPixmap Shot = Ok ? QGuiApplication::primaryScreen()->grabWindow(Window) : QPixmap();
    if (argc == 7)
        Shot = Shot.copy(std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                         std::atoi(argv[6]));
    if (Shot.isNull() || !Shot.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "grab_window: cannot grab window %s\n", argv[1]);
        return 1;
    }
    return 0;
}
