#pragma once

#include "dialogs/CPageAllg.h"

#include <QDialog>

class CProfileStore;
class CPyxwellDoc;
class QDialogButtonBox;
class QPushButton;
class QTabWidget;

// The modal parameters sheet "Parameter" with its one page "Allgemein", and the buttons OK,
// Abbrechen and Übernehmen. OK and Übernehmen apply the page; Abbrechen, Escape and the close
// box leave the profile as it is.
class CSheetParam : public QDialog {
    Q_OBJECT
public:
    CSheetParam(CPyxwellDoc& doc, CProfileStore& profile, QWidget* pParentWnd = nullptr,
                int iSelectPage = 0);

    // Where the pages say what went wrong.
    void SetMessageBox(const CPageAllg::MessageFn& fn) { m_pageAllg->SetMessageBox(fn); }

    CPageAllg* m_pageAllg;

private:
    // Moves the boxes into the page's members and lets the page write them.
    void Apply();

    QTabWidget* m_pTabs;
    QPushButton* m_pApply;
};
