#pragma once

#include <QGroupBox>

class QRadioButton;
class QString;

// The choice for positions that a command turns into marks: they replace the marks there are
// (checked at first) or are added to them.
class CMarksModeBox : public QGroupBox {
    Q_OBJECT
public:
    CMarksModeBox(const QString& title, QWidget* parent);

    [[nodiscard]] QRadioButton* ReplaceMode() const { return m_pReplace; }
    [[nodiscard]] QRadioButton* AddMode() const { return m_pAdd; }

private:
    QRadioButton* m_pReplace;
    QRadioButton* m_pAdd;
};
