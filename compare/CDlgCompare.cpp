/*
 * Builds the "Vergleichen mit" dialog from a path field with a browse button, a box choosing
 * whether differences replace or join the marks, a note on unsaved changes, and the buttons.
 * Before each showing, Prepare shows or hides the note and selects the path so that typing
 * replaces it. The browse button fills the field through the handler set from outside, accept
 * keeps the dialog open while the field is empty, and Path and Replace are read once it has been
 * accepted.
 */
#include "compare/CDlgCompare.h"

#include "ui/CMarksModeBox.h"
#include "ui/DecodePath.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const char* const TEXT_CHANGED = "Die Datei hat ungespeicherte Änderungen: verglichen wird sie, "
                                 "wie sie angezeigt wird, mit den Änderungen.";

} // namespace

CDlgCompare::CDlgCompare(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Vergleichen mit"));

    auto* fileLabel = new QLabel(QStringLiteral("&Datei:"), this);
    m_pPath = new QLineEdit(this);
    // About fifty average characters wide, so that a common path fits without scrolling.
    m_pPath->setMinimumWidth(m_pPath->fontMetrics().averageCharWidth() * 50);
    fileLabel->setBuddy(m_pPath);
    m_pBrowse = new QPushButton(QStringLiteral("D&urchsuchen ..."), this);
    // Not auto-default, so that Enter in the path field presses "Vergleichen", the default, and
    // not the browse button.
    m_pBrowse->setAutoDefault(false);
    auto* file = new QHBoxLayout;
    file->addWidget(fileLabel);
    file->addWidget(m_pPath, 1);
    file->addWidget(m_pBrowse);

    auto* marks = new CMarksModeBox(QStringLiteral("Unterschiede"), this);
    m_pReplace = marks->ReplaceMode();
    m_pAdd = marks->AddMode();

    m_pChanged = new QLabel(QString::fromUtf8(TEXT_CHANGED), this);
    m_pChanged->setWordWrap(true);

    m_pCompare = new QPushButton(QStringLiteral("Vergleichen"), this);
    m_pCompare->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pCompare);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(file);
    layout->addWidget(marks);
    layout->addWidget(m_pChanged);
    layout->addLayout(buttons);
    // The dialog takes its size hint, so hiding the note in Prepare shrinks it instead of leaving
    // a gap.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_pBrowse, &QPushButton::clicked, this, &CDlgCompare::OnBrowse);
    connect(m_pCompare, &QPushButton::clicked, this, &CDlgCompare::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgCompare::reject);
}

void CDlgCompare::Prepare(bool bHasChanges) {
    m_pChanged->setVisible(bHasChanges);
    m_pPath->setFocus(Qt::OtherFocusReason);
    m_pPath->selectAll();
}

std::string CDlgCompare::Path() const {
    // The text is turned into the file system's byte form with QFile::encodeName.
    return QFile::encodeName(m_pPath->text()).toStdString();
}

bool CDlgCompare::Replace() const {
    return m_pReplace->isChecked();
}

void CDlgCompare::OnBrowse() {
    std::string chosen;
    // Without a handler, or when it answers false, the field keeps its text.
    if (m_fnBrowse && m_fnBrowse(chosen))
        m_pPath->setText(DecodePath(chosen));
}

void CDlgCompare::accept() {
    // Only an empty field is refused; a path of spaces passes and fails later when the file is
    // opened.
    if (m_pPath->text().isEmpty()) {
        QApplication::beep();
        m_pPath->setFocus(Qt::OtherFocusReason);
        return;
    }
    QDialog::accept();
}
