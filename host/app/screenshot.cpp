/*
 * Captures the module's windows without a display. captureScreen arms a single-shot timer, then
 * runs `open`; if `open` returns before the timer fires, it spins a local event loop until the
 * timer does. The timer's handler grabs every visible top-level widget, stacks the grabs into one
 * image, and closes modal dialogs so that an `open` blocked in one can return. It then quits the
 * waiting loop. Afterwards the image is saved as PNG and every top-level window is closed.
 */
#include "screenshot.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <stdexcept>
#include <vector>

namespace vorna::host {
namespace {

// Delay before the grab, which lets the opened windows lay themselves out and paint.
constexpr int kSettleMilliseconds = 700;

QImage grabVisibleWindows() {
    std::vector<QPixmap> shots;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->width() > 0 && widget->height() > 0)
            shots.push_back(widget->grab());
    if (shots.empty())
        return {};
    // Width is the widest grab and height is the sum of all heights. Grabs of 400×300 and 200×100
    // give a 400×400 image, with white to the right of the narrower one.
    int width = 0, height = 0;
    for (const QPixmap& shot : shots) {
        width = std::max(width, shot.width());
        height += shot.height();
    }
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    int top = 0;
    for (const QPixmap& shot : shots) {
        painter.drawPixmap(0, top, shot);
        top += shot.height();
    }
    return image;
}

} // namespace

void captureScreen(const std::function<void()>& open, const std::string& path) {
    QImage image;
    bool captured = false;
    QEventLoop waitForCapture;
    QTimer capture;
    capture.setSingleShot(true);
    QObject::connect(&capture, &QTimer::timeout, [&] {
        image = grabVisibleWindows();
        captured = true;
        // Whatever waits in a modal loop (an error message) is let go.
        for (int attempt = 0; attempt < 10; ++attempt) {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->close())
                break;
        }
        waitForCapture.quit();
    });
    capture.start(kSettleMilliseconds);
    // When `open` blocks in a modal loop, the timer fires inside that loop, so `captured` is
    // already true when `open` returns.
    open();
    if (!captured)
        waitForCapture.exec();

    if (image.isNull())
        throw std::runtime_error("O módulo não mostrou nenhuma janela para capturar");
    if (!image.save(QString::fromStdString(path), "PNG"))
        throw std::runtime_error("Não foi possível gravar a imagem da tela " + path);
    for (QWidget* widget : QApplication::topLevelWidgets())
        widget->close();
}

} // namespace vorna::host
