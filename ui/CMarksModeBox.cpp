/*
 * A group box holding two radio buttons owned by the box; the caller reads and connects them
 * through ReplaceMode and AddMode.
 */
#include "ui/CMarksModeBox.h"

#include <QRadioButton>
#include <QString>
#include <QVBoxLayout>

CMarksModeBox::CMarksModeBox(const QString& title, QWidget* parent)
    : QGroupBox(title, parent),
      m_pReplace(new QRadioButton(QStringLiteral("ersetzen die Markierungen"), this)),
      m_pAdd(new QRadioButton(QStringLiteral("kommen zu den Markierungen hinzu"), this)) {
    // Radio buttons with the same parent exclude each other, so Add starts unchecked.
    m_pReplace->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pReplace);
    layout->addWidget(m_pAdd);
}
