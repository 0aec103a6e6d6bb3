#pragma once

#include "edit/CCopyFormats.h"

#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

class CCommandTable;
class CDlgChecksums;
class CDlgSelectRange;
class CProfileStore;
class CPyxwellDoc;
class CPyxwellView;
class IFrameUi;
class QWidget;

// The commands of the "Bearbeiten" menu: undo and redo, copy and "Kopieren als", paste, the
// selection commands, "Bereich speichern unter" and "Prüfsummen". The core classes do the work;
// this class takes the clipboard and the dialogs and tells the view.
class CEditCommands {
public:
    // The most bytes put on the clipboard: larger selections go into a file instead.
    static constexpr int64_t COPY_LIMIT = int64_t{16} << 20;
    // The most bytes one paste writes: each becomes a change of its own in memory.
    static constexpr int64_t PASTE_LIMIT = int64_t{1} << 20;

    CEditCommands(CPyxwellDoc& doc, CPyxwellView& view, IFrameUi& ui, CProfileStore& profile,
                  QWidget& window);
    CEditCommands(const CEditCommands&) = delete;
    CEditCommands& operator=(const CEditCommands&) = delete;

    // Binds the handlers and enabling rules to the table's commands.
    void Bind(CCommandTable& commands);

    // The dialogs while they are open, else nullptr.
    [[nodiscard]] CDlgSelectRange* RangeDialog() const;
    [[nodiscard]] CDlgChecksums* ChecksumsDialog() const;

private:
    // What copy puts on the clipboard: the pane's own text, or one of "Kopieren als".
    enum class ECopy { Pane, Hex, Text, CArray, Base64, Python };

    void OnUndo();
    void OnRedo();
    void Copy(ECopy format);
    // What a paste reads the clipboard as: the pane's own form (characters in the character
    // pane, hex bytes elsewhere), or one of "Einfügen als".
    enum class EPaste { Pane, Hex, Text, Base64 };
    void Paste(EPaste form);
    void OnSelectAll();
    void OnSelectRange();
    void OnSelectBetweenMarks();
    void OnSaveRange();
    void OnChecksums();

    // After an undo or a redo: the page shows the change, the caret on it.
    void ShowStep(int64_t pos);
    [[nodiscard]] bool CanCopy() const;
    [[nodiscard]] bool CanSelectBetweenMarks() const;
    // The bytes [start, start + length) as shown; false, with the user told, when the file
    // cannot give them.
    bool ReadShown(int64_t start, int64_t length, std::vector<unsigned char>& bytes);

    CPyxwellDoc& m_doc;
    CPyxwellView& m_view;
    IFrameUi& m_ui;
    CProfileStore& m_profile;
    QWidget& m_window;
    QPointer<CDlgSelectRange> m_pRangeDialog;
    QPointer<CDlgChecksums> m_pChecksums;
};
