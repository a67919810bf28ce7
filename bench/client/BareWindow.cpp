// The floor a start of the app is measured against: a Qt Widgets process that shows one plain window of
// the main window's size, frameless and centred as the main window is, and does nothing else. With
// `--text` it also draws one line in the system's font: the least a window that shows any text does
// before its first frame (the font configuration read, the font database filled, one face opened and
// its glyphs shaped and drawn).
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <memory>

namespace {

class TextWindow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawText(QPoint(40, 60), QStringLiteral("Votre ordinateur est fluide"));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool text = QCoreApplication::arguments().contains(QStringLiteral("--text"));
    std::unique_ptr<QWidget> window = text ? std::make_unique<TextWindow>(nullptr, Qt::FramelessWindowHint)
                                           : std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    window->setWindowTitle(QStringLiteral("bare"));
    const QSize size(1240, 860);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window->setGeometry(QRect(screen.center() - QPoint(size.width() / 2, size.height() / 2), size));
    window->show();
    return app.exec();
}
