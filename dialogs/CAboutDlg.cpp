/*
 * Builds the about box once, placing every child at fixed dialog-unit coordinates scaled to the
 * font, and fills the version label from m_strVersion each time the box is shown, so the caller
 * may set that string after construction.
 */
#include "dialogs/CAboutDlg.h"

#include "ui/CDialogUnits.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QString>
#include <QStyle>

namespace {

constexpr int ICON_PIXELS = 32;

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Info über Pyxwell"));
    const CDialogUnits du(font());

    QIcon icon = QApplication::windowIcon();
    // Without an application window icon, the style's information icon stands in, so the picture
    // has something to show.
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_MessageBoxInformation);
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Icon"));
    image->setPixmap(icon.pixmap(ICON_PIXELS, ICON_PIXELS));
    // Only the position follows the font; the size stays ICON_PIXELS square, so the pixmap is
    // shown unscaled.
    image->setGeometry(QRect(du.Rect(11, 17, 20, 20).topLeft(), QSize(ICON_PIXELS, ICON_PIXELS)));

    auto* name = new QLabel(QStringLiteral("Pyxwell Version"), this);
    name->setTextFormat(Qt::PlainText);
    name->setGeometry(du.Rect(40, 10, 59, 8));

    m_pVersion = new QLabel(this);
    m_pVersion->setObjectName(QStringLiteral("Version"));
    m_pVersion->setTextFormat(Qt::PlainText);
    m_pVersion->setGeometry(du.Rect(109, 10, 63, 8));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    ok->setGeometry(du.Rect(178, 7, 50, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* maker = new QLabel(QStringLiteral("Pyxwell-Entwickler"), this);
    maker->setTextFormat(Qt::PlainText);
    maker->setGeometry(du.Rect(40, 25, 100, 8));
    auto* licence = new QLabel(QStringLiteral("Freie Software"), this);
    licence->setTextFormat(Qt::PlainText);
    licence->setGeometry(du.Rect(156, 25, 68, 8));

    // The size is fixed because the children have absolute geometry and no layout would rearrange
    // them.
    setFixedSize(du.Size(235, 55));
}

void CAboutDlg::showEvent(QShowEvent* event) {
    m_pVersion->setText(QString::fromStdString(m_strVersion));
    QDialog::showEvent(event);
}
