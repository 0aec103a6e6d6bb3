#pragma once

#include "doc/CPyxwellDoc.h"
#include "frame/CFrameUi.h"
#include "frame/CMainFrame.h"

#include <QObject>
#include <QTranslator>

#include <memory>

class CPyxwellApp;

// The program's start once the application object has its profile path and command line:
// German texts for Qt's own dialogs and buttons, the document, the main window, the file
// named on the command line. It owns them for the run.
class CAppStart : public QObject {
    Q_OBJECT
public:
    // Set in the environment, the program quits as soon as its window has painted the first
    // time; the start-up benchmark measures the time to that moment.
    static constexpr const char* QUIT_AFTER_PAINT = "PYXWELL_QUIT_AFTER_PAINT";

    explicit CAppStart(CPyxwellApp& app);
    ~CAppStart() override;
    CAppStart(const CAppStart&) = delete;
    CAppStart& operator=(const CAppStart&) = delete;

    // Makes the main window, shows it and opens the command-line file in it (or makes an
    // empty document); afterwards the command-line files are done with.
    void InitInstance();

    [[nodiscard]] CMainFrame& Frame() const { return *m_pFrame; }
    [[nodiscard]] CPyxwellDoc& Doc() { return m_doc; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CPyxwellApp& m_app;
    QTranslator m_translator;
    CPyxwellDoc m_doc;
    CFrameUi m_ui;
    std::unique_ptr<CMainFrame> m_pFrame;
};
