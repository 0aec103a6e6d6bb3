#pragma once

#include "doc/CAltDarValues.h"

#include <QDialog>

#include <array>
#include <cstdint>

class CProfileStore;
class CPyxwellDoc;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QShowEvent;

// The modeless value inspector "Alternative Darstellungen": the byte at one file position and
// the bytes from there on as integers and floating-point numbers. The window deletes itself
// when it is closed (button, Escape, Enter, close box); the main window keeps a guarded
// pointer and makes a new one on its next command.
class CDlgAltDar : public QDialog {
    Q_OBJECT
public:
    // The dark blue of the value fields.
    static constexpr QRgb VALUE_COLOR = qRgb(0, 0, 128);
    // The gap between the main window's bottom edge and the inspector's.
    static constexpr int BOTTOM_GAP = 26;

    // The address option is read from `profile` at every ShowValues; the byte order is kept
    // there.
    CDlgAltDar(CPyxwellDoc& doc, CProfileStore& profile, QWidget* parent);

    // Empties the value fields, then fills them for `pos` as far as the document's page
    // buffer reaches; -1 and positions outside the page leave them empty.
    void ShowValues(int64_t pos);

    // Places the window at the main window's right edge, BOTTOM_GAP pixels above its bottom.
    void OnInitDialog();

    // "Big-Endian": the integers and floating-point numbers in that byte order.
    [[nodiscard]] QCheckBox* BigEndianBox() const { return m_pBigEndian; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Place();
    void OnBigEndian(bool bChecked);

    CPyxwellDoc& m_doc;
    CProfileStore& m_profile;
    std::array<QLabel*, CAltDarValues::FIELD_COUNT> m_apField{};
    bool m_bShown = false;
    QCheckBox* m_pBigEndian = nullptr;
    // The position shown last, shown again in the other byte order.
    int64_t m_nShown = -1;
};
