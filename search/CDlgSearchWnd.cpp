#include "search/CDlgSearchWnd.h"

#include <QCloseEvent>

CDlgSearchWnd::CDlgSearchWnd(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    setModal(false);
    setSizeGripEnabled(false);
}

// Enter presses the default button; the dialog itself never closes on it.
void CDlgSearchWnd::accept() {}

void CDlgSearchWnd::reject() {
    emit closeRequested();
}

void CDlgSearchWnd::closeEvent(QCloseEvent* event) {
    event->ignore();
    emit closeRequested();
}
