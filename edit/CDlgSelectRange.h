#pragma once

#include "edit/CSelection.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QLineEdit;
class QRadioButton;

// "Bereich auswählen": a start, and an end (the last byte chosen) or a length, each decimal
// or hexadecimal with 0x. OK takes the range only when it lies within the file; otherwise the
// message box says why and the dialog stays.
class CDlgSelectRange : public QDialog {
    Q_OBJECT
public:
    // `initial` fills the fields, in hexadecimal with `bHex`; `message` shows a refusal.
    CDlgSelectRange(int64_t fileLength, const CSelection& initial, bool bHex,
                    std::function<void(const std::string&)> message, QWidget* parent);

    [[nodiscard]] const CSelection& Range() const { return m_range; }
    [[nodiscard]] QLineEdit* StartField() const { return m_pStart; }
    [[nodiscard]] QLineEdit* SecondField() const { return m_pSecond; }
    [[nodiscard]] QRadioButton* EndOption() const { return m_pEnd; }
    [[nodiscard]] QRadioButton* LengthOption() const { return m_pLength; }

    void accept() override;

private:
    int64_t m_nFileLength;
    std::function<void(const std::string&)> m_fnMessage;
    CSelection m_range;
    QLineEdit* m_pStart;
    QLineEdit* m_pSecond;
    QRadioButton* m_pEnd;
    QRadioButton* m_pLength;
};
