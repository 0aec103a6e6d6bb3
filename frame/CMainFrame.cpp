#include "frame/CMainFrame.h"

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Unbenannt - Pyxwell"));
    setMinimumSize(474, 300);
}
