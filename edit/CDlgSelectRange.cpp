/*
 * Asks for a range as a start plus either the last byte or a length, prefilled from a selection in
 * decimal or in hexadecimal with 0x. Choosing the length option rewrites the second field through
 * CRangeInput::Convert, so the same bytes stay chosen. accept checks the fields with
 * CRangeInput::Resolve against the file length. On a refusal it hands the error text to the
 * message callback and the dialog stays open; otherwise it stores the range and closes.
 */
#include "edit/CDlgSelectRange.h"

#include "edit/CRangeInput.h"
#include "text/GroupedNumber.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// With bHex the digits are uppercase after a lowercase 0x prefix: 255 gives "0xFF", without bHex
// "255".
QString Number(int64_t value, bool bHex) {
    return bHex ? QStringLiteral("0x") + QString::number(value, 16).toUpper()
                : QString::number(value);
}

} // namespace

CDlgSelectRange::CDlgSelectRange(int64_t fileLength, const CSelection& initial, bool bHex,
                                 std::function<void(const std::string&)> message, QWidget* parent)
    : QDialog(parent), m_nFileLength(fileLength), m_fnMessage(std::move(message)), m_range(initial),
      m_pStart(new QLineEdit(this)), m_pSecond(new QLineEdit(this)),
      m_pEnd(new QRadioButton(QStringLiteral("&Ende (letztes Byte):"), this)),
      m_pLength(new QRadioButton(QStringLiteral("&Länge:"), this)) {
    setWindowTitle(QStringLiteral("Bereich auswählen"));
    m_pStart->setText(Number(initial.Start(), bHex));
    // The field names the last byte chosen, so it shows End() - 1: a selection of 4 bytes from 16
    // with End() 20 shows 19.
    m_pSecond->setText(Number(initial.End() - 1, bHex));
    // End mode starts checked because the second field was just filled with the last byte, not a
    // length.
    m_pEnd->setChecked(true);
    auto* start = new QLabel(QStringLiteral("&Anfang:"), this);
    start->setBuddy(m_pStart);
    auto* hint =
        new QLabel(QStringLiteral("Dezimal, oder hexadezimal mit 0x davor. Die Datei hat %1 Byte.")
                       .arg(QString::fromStdString(GroupedNumber(fileLength))),
                   this);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSelectRange::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSelectRange::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(start, 0, 0);
    grid->addWidget(m_pStart, 0, 1);
    grid->addWidget(m_pEnd, 1, 0);
    // The second field spans rows 1 and 2, centred between both options, since it holds whichever
    // one is checked.
    grid->addWidget(m_pSecond, 1, 1, 2, 1, Qt::AlignVCenter);
    grid->addWidget(m_pLength, 2, 0);
    grid->addWidget(hint, 3, 0, 1, 2);
    grid->addWidget(buttons, 4, 0, 1, 2);
    // With the start selected, typing replaces the old value at once.
    m_pStart->selectAll();
    // The second field keeps the range when it switches between end and length.
    connect(m_pLength, &QRadioButton::toggled, this, [this](bool bLength) {
        std::string converted;
        // toggled fires both when length is checked and when it is unchecked, so bLength gives the
        // direction of the conversion; when Convert fails the field keeps its text as typed.
        if (CRangeInput::Convert(m_pStart->text().toStdString(), m_pSecond->text().toStdString(),
                                 bLength, converted))
            m_pSecond->setText(QString::fromStdString(converted));
    });
}

void CDlgSelectRange::accept() {
    std::string error;
    CSelection range;
    if (!CRangeInput::Resolve(m_pStart->text().toStdString(), m_pSecond->text().toStdString(),
                              m_pLength->isChecked(), m_nFileLength, range, error)) {
        // Without a callback the refusal is silent, but the dialog still stays open.
        if (m_fnMessage)
            m_fnMessage(error);
        return;
    }
    // m_range changes only here, so after a cancel Range() still returns the initial selection.
    m_range = range;
    QDialog::accept();
}
