#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QTimer>

// The reference of the start-up benchmark: the least a Qt Widgets program does to show a
// window, one label, quitting once the label has painted the first time.
class CQuitAfterPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            watched->removeEventFilter(this);
        }
        return QObject::eventFilter(watched, event);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Pyxwell"));
    CQuitAfterPaint quit;
    label.installEventFilter(&quit);
    label.resize(960, 600);
    label.show();
    return QApplication::exec();
}
