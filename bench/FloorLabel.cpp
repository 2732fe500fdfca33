// The floor of the kiosk's start-up and memory figures: a Qt Widgets program
// that shows one label. It prints "ready" once the label is on screen, then
// waits for a line on standard input and ends.
#include <QApplication>
#include <QLabel>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Fragrance Finder"));
    label.resize(1024, 768);
    label.show();
    QCoreApplication::processEvents();
    std::puts("ready");
    std::fflush(stdout);
    char line[16];
    if (std::fgets(line, sizeof line, stdin) == nullptr) {
        return 0;
    }
    return 0;
}
