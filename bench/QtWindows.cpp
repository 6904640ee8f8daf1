// What a Qt window costs on its own, for bench/desk-launch.sh -p: `count` frameless top-level
// widgets of a sticky's size at the places the stickies get, each filled with the paper colour
// once and shown without taking the focus, as the desk shows its stickies. With --bare they are
// bare windows that draw nothing: Qt's making and showing of a window alone.
// Usage: QtWindows [--bare] <count> <screen width> <screen height>

#include "DeskGrid.h"
#include "Store/Sticky.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class Paper : public QWidget
{
public:
    Paper() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_ShowWithoutActivating);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0xff, 0xf6, 0xb3)); }
};

} // namespace

int main(int argc, char** argv)
{
    const bool bare = argc == 5 && std::strcmp(argv[1], "--bare") == 0;
    if (argc != 4 + int(bare)) {
        std::fprintf(stderr, "usage: QtWindows [--bare] <count> <screen width> <screen height>\n");
        return 2;
    }
    char** args = argv + int(bare);
    const int count = std::atoi(args[1]);
    const double screenWidth = std::atof(args[2]), screenHeight = std::atof(args[3]);
    QApplication app(argc, argv);
    const double width = Sticky().width(), height = Sticky().height();
    for (int i = 0; i < count; ++i) {
        const QRectF frame = deskGridFrame(i, width, height, screenWidth, screenHeight);
        const QRect place(int(frame.x()), int(screenHeight - frame.y() - height), int(width), int(height));
        if (bare) {
            auto* window = new QWindow;
            window->setFlags(Qt::Window | Qt::FramelessWindowHint);
            window->setProperty("_q_showWithoutActivating", true);
            window->setGeometry(place);
            window->show();
        } else {
            auto* paper = new Paper;
            paper->setGeometry(place);
            paper->show();
        }
    }
    return app.exec();
}
