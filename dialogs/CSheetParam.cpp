/*
 * Hosts the page in a tab widget above three buttons and keeps the apply button in step with the
 * page. A box click enables it, Übernehmen applies and disables it, and OK applies before closing.
 */
#include "dialogs/CSheetParam.h"

#include "dialogs/CPageAllg.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QString>
#include <QTabWidget>
#include <QVBoxLayout>

CSheetParam::CSheetParam(CPyxwellDoc& doc, CProfileStore& profile, QWidget* pParentWnd,
                         int iSelectPage)
    : QDialog(pParentWnd) {
    setWindowTitle(QStringLiteral("Parameter"));
    setModal(true);

    m_pTabs = new QTabWidget(this);
    // The page is made without a parent; addTab gives it the tab widget as parent, which then
    // deletes it.
    m_pageAllg = new CPageAllg(doc, profile);
    m_pTabs->addTab(m_pageAllg, m_pageAllg->windowTitle());
    m_pTabs->setCurrentIndex(iSelectPage);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    m_pApply = buttons->addButton(QStringLiteral("Übernehmen"), QDialogButtonBox::ApplyRole);
    ok->setObjectName(QStringLiteral("OK"));
    cancel->setObjectName(QStringLiteral("Abbrechen"));
    m_pApply->setObjectName(QStringLiteral("Uebernehmen"));
    ok->setDefault(true);
    m_pApply->setEnabled(false);

    connect(ok, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The sheet stays open after Übernehmen; its button waits for the next click on a box.
    connect(m_pApply, &QPushButton::clicked, this, [this] {
        Apply();
        m_pApply->setEnabled(false);
    });
    connect(m_pageAllg, &CPageAllg::Modified, m_pApply, [this] { m_pApply->setEnabled(true); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs);
    layout->addWidget(buttons);
    // The dialog takes the size of its layout and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // This runs after the connections; setChecked emits no clicked, so the apply button stays
    // disabled.
    m_pageAllg->OnInitDialog();
}

void CSheetParam::Apply() {
    // The box states go into the members first, because OnApply writes the members.
    m_pageAllg->UpdateData(true);
    m_pageAllg->OnApply();
}
