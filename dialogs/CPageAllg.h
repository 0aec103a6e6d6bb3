#pragma once

#include <QWidget>

#include <functional>
#include <string>

class CProfileStore;
class CPyxwellDoc;
class QCheckBox;

// The page "Allgemein" of the parameters sheet: the three display options of the profile
// section "Param" as check boxes.
class CPageAllg : public QWidget {
    Q_OBJECT
public:
    using MessageFn = std::function<void(const std::string& text)>;

    CPageAllg(CPyxwellDoc& doc, CProfileStore& profile, QWidget* parent = nullptr);

    // Where the page says that its options could not be written.
    void SetMessageBox(MessageFn fn) { m_fnMessage = std::move(fn); }

    // Reads the three options from the profile into the members and the boxes.
    void OnInitDialog();
    // Moves the box states into the members (bSave) or the members into the boxes. Moving
    // into the boxes turns a member outside 0 to 2 into 0; 2 shows a checked box.
    void UpdateData(bool bSave);
    // Writes all three options and has the views rebuild, if a box was clicked since the page
    // was opened or last applied.
    void OnApply();

    // A box was clicked since the page was opened or last applied.
    int m_bGeaendert = 0;
    int m_nAdrHex = 0;
    int m_nFlach = 0;
    int m_nHexLen = 0;

signals:
    // A box was clicked: the sheet enables its apply button.
    void Modified();

private:
    void OnCheckClicked();

    CPyxwellDoc& m_doc;
    CProfileStore& m_profile;
    MessageFn m_fnMessage;
    QCheckBox* m_pAdrHex;
    QCheckBox* m_pFlach;
    QCheckBox* m_pHexLen;
};
