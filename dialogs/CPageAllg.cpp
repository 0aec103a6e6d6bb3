/*
 * Shows the three display options of the profile as check boxes and writes them back. OnInitDialog
 * loads the members and boxes from the profile, and a user click marks the page changed and emits
 * Modified. The sheet then calls UpdateData(true) and OnApply, which writes all three options in
 * one batch, refreshes every view and reports a failed write through the message callback.
 */
#include "dialogs/CPageAllg.h"

#include "app/ProfileKeys.h"
#include "ui/CDialogUnits.h"
#include "doc/CPyxwellDoc.h"
#include "doc/Hints.h"
#include "platform/CProfileStore.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QString>

namespace {

void SetBox(QCheckBox* box, int& member) {
    // An out-of-range value is reset in the member itself, so a later apply writes 0 for it.
    if (member < 0 || member > 2)
        member = 0;
    // A two-state box has no third state: 2 shows as checked.
    box->setChecked(member != 0);
}

} // namespace

CPageAllg::CPageAllg(CPyxwellDoc& doc, CProfileStore& profile, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_profile(profile) {
    setWindowTitle(QStringLiteral("Allgemein"));
    const CDialogUnits du(font());

    // The group boxes are only frames: the check boxes are children of the page, placed inside
    // them by coordinates.
    auto* global = new QGroupBox(QStringLiteral("Global"), this);
    global->setGeometry(du.Rect(7, 7, 172, 40));
    auto* status = new QGroupBox(QStringLiteral("Statuszeile"), this);
    status->setGeometry(du.Rect(7, 53, 172, 40));

    m_pAdrHex = new QCheckBox(QStringLiteral("Adressen hexadezimal anzeigen"), this);
    m_pAdrHex->setObjectName(QStringLiteral("AdrHex"));
    m_pAdrHex->setGeometry(du.Rect(14, 18, 154, 10));
    m_pFlach = new QCheckBox(QStringLiteral("Flache Darstellung der Anzeigeelemente"), this);
    m_pFlach->setObjectName(QStringLiteral("Flach"));
    m_pFlach->setGeometry(du.Rect(14, 30, 154, 10));
    m_pHexLen = new QCheckBox(QStringLiteral("Dateilänge hexadezimal anzeigen"), this);
    m_pHexLen->setObjectName(QStringLiteral("HexLen"));
    m_pHexLen->setGeometry(du.Rect(14, 65, 154, 10));

    // Unlike toggled, clicked is not emitted by setChecked, so loading the boxes in UpdateData
    // never marks the page changed.
    for (QCheckBox* box : {m_pAdrHex, m_pFlach, m_pHexLen})
        connect(box, &QCheckBox::clicked, this, &CPageAllg::OnCheckClicked);

    setMinimumSize(du.Size(186, 132));
}

void CPageAllg::OnInitDialog() {
    m_bGeaendert = 0;
    m_nAdrHex = m_profile.GetInt(PROFILE_PARAM, PROFILE_ADR_HEX, 0);
    m_nFlach = m_profile.GetInt(PROFILE_PARAM, PROFILE_FLACH, 0);
    m_nHexLen = m_profile.GetInt(PROFILE_PARAM, PROFILE_HEX_LEN, 0);
    UpdateData(false);
}

void CPageAllg::UpdateData(bool bSave) {
    if (bSave) {
        m_nAdrHex = m_pAdrHex->isChecked() ? 1 : 0;
        m_nFlach = m_pFlach->isChecked() ? 1 : 0;
        m_nHexLen = m_pHexLen->isChecked() ? 1 : 0;
        return;
    }
    SetBox(m_pAdrHex, m_nAdrHex);
    SetBox(m_pFlach, m_nFlach);
    SetBox(m_pHexLen, m_nHexLen);
}

void CPageAllg::OnCheckClicked() {
    m_bGeaendert = 1;
    emit Modified();
}

void CPageAllg::OnApply() {
    // Without a click since the last apply, nothing is written and the views are not refreshed.
    if (m_bGeaendert == 0)
        return;
    // Writing in one batch lets EndBatch tell whether all three values reached the profile.
    m_profile.BeginBatch();
    m_profile.WriteInt(PROFILE_PARAM, PROFILE_ADR_HEX, m_nAdrHex);
    m_profile.WriteInt(PROFILE_PARAM, PROFILE_FLACH, m_nFlach);
    m_profile.WriteInt(PROFILE_PARAM, PROFILE_HEX_LEN, m_nHexLen);
    const bool bWritten = m_profile.EndBatch();
    // Refreshed even if the profile could not be written: the views then show what it holds.
    m_doc.UpdateAllViews(HINT_OPTIONS_CHANGED);
    m_bGeaendert = 0;
    // The options live only in the profile: the user must learn that they did not change.
    if (!bWritten && m_fnMessage)
        m_fnMessage(QString::fromUtf8(TEXT_PROFILE_NOT_SAVED)
                        .arg(QFile::decodeName(m_profile.Path().c_str()))
                        .toStdString());
}
