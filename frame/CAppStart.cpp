#include "frame/CAppStart.h"

#include "app/CPyxwellApp.h"
#include "compare/CCompareCommand.h"
#include "view/CPyxwellView.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>

CAppStart::CAppStart(CPyxwellApp& app) : m_app(app) {}

CAppStart::~CAppStart() {
    m_ui.SetParentWindow(nullptr);
    m_pFrame.reset();
    m_doc.SetUi(nullptr);
}

void CAppStart::InitInstance() {
    // The program speaks German whatever the desktop's language: Qt's own buttons, file
    // dialogs and context menus too.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    if (m_translator.load(QStringLiteral("qtbase_de"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&m_translator);
    // The installed desktop entry's name: through it a Wayland desktop finds the window's
    // icon and menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("de.pyxwell.pyxwell"));

    m_doc.SetUi(&m_ui);
    m_pFrame = std::make_unique<CMainFrame>(m_doc, m_ui, m_app.Profile());
    m_ui.SetParentWindow(m_pFrame.get());
    QGuiApplication::setWindowIcon(m_pFrame->windowIcon());

    if (qEnvironmentVariableIsSet(QUIT_AFTER_PAINT))
        m_pFrame->View()->installEventFilter(this);

    // Shown before the file opens, so that the view has its size when it asks for the first
    // page and an "Open-Fehler" box has a window to stand on.
    if (m_app.GetProfileInt(PROFILE_WINDOW, PROFILE_MAXIMIZE, 0) != 0)
        m_pFrame->showMaximized();
    else
        m_pFrame->show();

    if (m_app.m_strCmdFile.empty())
        m_doc.OnNewDocument();
    else
        m_pFrame->OpenDocumentFile(m_app.m_strCmdFile, {m_app.m_strCmdMarkFile, {}});
    // Once the window has shown the file; the differences join the marks of a marks file.
    if (m_doc.IsOpen() && !m_app.m_strCmdCompareFile.empty())
        QTimer::singleShot(0, m_pFrame.get(), [this, path = m_app.m_strCmdCompareFile] {
            m_pFrame->Compare().CompareWith(path, false);
        });
    m_app.ClearCommandLine();
}

bool CAppStart::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && watched == m_pFrame->View()) {
        // Quit once this paint is done.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        watched->removeEventFilter(this);
    }
    return QObject::eventFilter(watched, event);
}
