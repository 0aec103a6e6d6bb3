#include "search/CFindInFileCommand.h"

#include "search/CDlgFindInFile.h"
#include "doc/CPyxwellDoc.h"
#include "frame/CMyStatusBar.h"
#include "search/FindText.h"

#include <QString>
#include <QWidget>

#include <string>
#include <utility>

CFindInFileCommand::CFindInFileCommand(CPyxwellDoc& doc, CMyStatusBar& statusBar, QWidget& window,
                                       GoToHandler goTo)
    : m_doc(doc), m_statusBar(statusBar), m_window(window), m_fnGoTo(std::move(goTo)) {}

void CFindInFileCommand::OnInDateiSuchen() {
    if (m_pDialog == nullptr) {
        m_pDialog = new CDlgFindInFile(&m_window);
        m_pDialog->SetFoundHandler([this](std::vector<int64_t> positions, bool bReplace) {
            ShowFound(std::move(positions), bReplace);
        });
    }
    // The document shows the file it holds open, which its name may no longer lead to (renamed,
    // replaced or deleted, also while the window is open): the search reads it through the
    // document's descriptor.
    m_pDialog->Prepare(m_doc.m_file.OpenName(), m_doc.GetPathName(), m_doc.m_nFileLength,
                       m_doc.HasChanges());
    // Window-modal without a nested event loop: the scan's progress keeps the window alive,
    // and no other file can be opened meanwhile.
    m_pDialog->open();
}

void CFindInFileCommand::ShowFound(std::vector<int64_t> positions, bool bReplace) {
    if (!m_doc.IsOpen())
        return;
    const SFoundPlace place = FindFoundPlace(positions, m_doc.m_nPageStart);
    const std::string text = FoundText(positions.size(), place.bWrapped);
    // Without a hit the marks stay as they were, also when hits were to replace them.
    if (!positions.empty()) {
        m_doc.SetFoundMarks(std::move(positions), bReplace);
        m_fnGoTo(place.nPos);
    }
    m_statusBar.ShowNote(QString::fromStdString(text));
}
