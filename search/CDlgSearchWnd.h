#pragma once

#include <QDialog>

// The window of the search dialog. It only turns the close box and Escape into a close request
// that the dialog decides on, and keeps Enter from closing it.
class CDlgSearchWnd : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSearchWnd(QWidget* parent);

public slots:
    void accept() override;
    void reject() override;

signals:
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
};
