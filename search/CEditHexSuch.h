#pragma once

#include <QLineEdit>

// One byte of the hex search sequence: two hexadecimal digits that typing overwrites in upper
// case. Anything else typed, and pasted text that is not one or two hex digits, is refused
// with the beep.
class CEditHexSuch : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int HEX_FIELD_LIMIT = 2;

    explicit CEditHexSuch(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
