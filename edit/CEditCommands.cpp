/*
 * Runs the edit menu: Bind gives each command in the table a handler and an enabling rule, and the
 * handlers work on the document and view through the clipboard or a dialog. Copy reads the bytes
 * as shown, the file with its changes, through CRangeReader and formats them for the clipboard.
 * Paste parses the clipboard text with CPasteParser and writes it with SetBytes. The range and
 * checksum dialogs open window-modal and delete themselves on close; the QPointer members then
 * drop to nullptr, which is what the accessors report.
 */
#include "edit/CEditCommands.h"

#include "app/ProfileKeys.h"
#include "doc/CPyxwellDoc.h"
#include "doc/Hints.h"
#include "edit/CDlgChecksums.h"
#include "edit/CDlgSelectRange.h"
#include "edit/CPasteParser.h"
#include "edit/CRangeReader.h"
#include "frame/CCommandTable.h"
#include "frame/CommandIds.h"
#include "frame/IFrameUi.h"
#include "platform/CFileError.h"
#include "platform/CProfileStore.h"
#include "text/GroupedNumber.h"
#include "view/CPyxwellView.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QString>
#include <QWidget>

#include <algorithm>

namespace {

// %1 is the selection's size, %2 the limit, both grouped by Number.
const char* const TEXT_TOO_LARGE_TO_COPY =
    "Die Auswahl ist %1 Byte groß; in die Zwischenablage kommen höchstens %2 Byte (16 MiB).\n"
    "Größere Bereiche schreibt „Bereich speichern unter …“ in eine Datei.";
// %1 is the pasted byte count, %2 the position, %3 the bytes left from there to the end.
const char* const TEXT_PAST_THE_END =
    "Die %1 Byte passen nicht mehr in die Datei: ab Position %2 sind es nur noch %3 Byte.\n"
    "Die Datei wird nicht länger; eingefügt wurde nichts.";
const char* const TEXT_ENDED_EARLY =
    "Die Datei ist kürzer geworden und endet vor dem Ende der Auswahl; kopiert wurde nichts.";
// The longest clipboard text read for a paste. The limit is one of bytes, whatever their
// spelling; this only keeps a text that could never hold few enough of them from being
// copied out whole: none of the forms takes 64 characters a byte.
constexpr qsizetype PASTE_TEXT_LIMIT = 64 * CEditCommands::PASTE_LIMIT;

std::string Text(const QString& text) {
    return text.toStdString();
}

// Every number in these messages is grouped by GroupedNumber.
QString Number(int64_t value) {
    return QString::fromStdString(GroupedNumber(value));
}

} // namespace

CEditCommands::CEditCommands(CPyxwellDoc& doc, CPyxwellView& view, IFrameUi& ui,
                             CProfileStore& profile, QWidget& window)
    : m_doc(doc), m_view(view), m_ui(ui), m_profile(profile), m_window(window) {}

CDlgSelectRange* CEditCommands::RangeDialog() const {
    return m_pRangeDialog;
}

CDlgChecksums* CEditCommands::ChecksumsDialog() const {
    return m_pChecksums;
}

// The lambdas capture this, so the table must not run a handler or rule after this object is gone.
void CEditCommands::Bind(CCommandTable& commands) {
    using Rule = CCommandTable::Rule;
    const Rule canCopy = [this] { return CanCopy(); };
    const Rule open = [this] { return m_doc.IsOpen(); };
    // copy and paste below make one lambda per format, so a single member serves all copy commands
    // and another all paste commands.
    const auto copy = [this](ECopy format) { return [this, format] { Copy(format); }; };
    commands.Bind(
        ID_EDIT_UNDO, [this] { OnUndo(); }, [this] { return m_doc.CanUndo(); });
    commands.Bind(
        ID_EDIT_REDO, [this] { OnRedo(); }, [this] { return m_doc.CanRedo(); });
    commands.Bind(ID_EDIT_COPY, copy(ECopy::Pane), canCopy);
    commands.Bind(ID_KOPIEREN_HEX, copy(ECopy::Hex), canCopy);
    commands.Bind(ID_KOPIEREN_TEXT, copy(ECopy::Text), canCopy);
    commands.Bind(ID_KOPIEREN_C_ARRAY, copy(ECopy::CArray), canCopy);
    commands.Bind(ID_KOPIEREN_BASE64, copy(ECopy::Base64), canCopy);
    commands.Bind(ID_KOPIEREN_PYTHON, copy(ECopy::Python), canCopy);
    // Paste needs only a caret place, not a selection; Paste itself prefers the selection's start
    // when there is one.
    const Rule canPaste = [this] { return m_doc.IsOpen() && m_view.Panes().CaretPlace() >= 0; };
    const auto paste = [this](EPaste form) { return [this, form] { Paste(form); }; };
    commands.Bind(ID_EDIT_PASTE, paste(EPaste::Pane), canPaste);
    commands.Bind(ID_EINFUEGEN_HEX, paste(EPaste::Hex), canPaste);
    commands.Bind(ID_EINFUEGEN_TEXT, paste(EPaste::Text), canPaste);
    commands.Bind(ID_EINFUEGEN_BASE64, paste(EPaste::Base64), canPaste);
    // Selecting all or a range makes no sense in an empty file, so both are disabled at length 0.
    commands.Bind(
        ID_EDIT_SELECT_ALL, [this] { OnSelectAll(); },
        [this] { return m_doc.IsOpen() && m_doc.m_nFileLength > 0; });
    commands.Bind(
        ID_BEREICH_AUSWAEHLEN, [this] { OnSelectRange(); },
        [this] { return m_doc.IsOpen() && m_doc.m_nFileLength > 0; });
    commands.Bind(
        ID_MARKIERUNG_BIS_MARKIERUNG, [this] { OnSelectBetweenMarks(); },
        [this] { return CanSelectBetweenMarks(); });
    commands.Bind(
        ID_BEREICH_SPEICHERN, [this] { OnSaveRange(); },
        [this] { return m_doc.IsOpen() && !m_view.Selection().IsEmpty(); });
    commands.Bind(
        ID_PRUEFSUMMEN, [this] { OnChecksums(); }, open);
}

void CEditCommands::OnUndo() {
    ShowStep(m_doc.Undo());
}

void CEditCommands::OnRedo() {
    ShowStep(m_doc.Redo());
}

void CEditCommands::ShowStep(int64_t pos) {
    // Undo and Redo give a negative position when there is nothing to show.
    if (pos < 0)
        return;
    const int64_t pageStart = m_doc.m_nPageStart;
    // ShowByte may move the page; comparing the page start before and after tells whether the
    // views still need a refresh.
    m_view.ShowByte(pos);
    // A page that moved to the step was read and filled with it; one that stayed shows it now.
    if (m_doc.m_nPageStart == pageStart)
        m_doc.UpdateAllViews(HINT_BYTES_CHANGED);
}

bool CEditCommands::CanCopy() const {
    // Copy works with either a selection or a caret standing on a file byte; with neither there is
    // nothing to copy.
    return m_doc.IsOpen() && (!m_view.Selection().IsEmpty() || m_view.Panes().CaretFilePos() >= 0);
}

bool CEditCommands::ReadShown(int64_t start, int64_t length, std::vector<unsigned char>& bytes) {
    bytes.clear();
    // Copy has already kept length within COPY_LIMIT, so this reservation is at most 16 MiB.
    bytes.reserve(static_cast<size_t>(length));
    try {
        CRangeReader reader(m_doc.m_file, start, length, m_doc.ChangesIn(start, length));
        std::vector<unsigned char> buffer(reader.BlockSize());
        CRangeReader::SBlock block;
        while (reader.Next(block, buffer.data())) {
            // A block without data stands for bytes that are zero, so only its size is added, as
            // zeros.
            if (block.data != nullptr)
                bytes.insert(bytes.end(), block.data, block.data + block.size);
            else
                bytes.resize(bytes.size() + static_cast<size_t>(block.size), 0);
        }
        // When the file ended before the range did, the bytes read so far are incomplete; the
        // false return makes the caller drop them.
        if (reader.EndedEarly()) {
            m_ui.ShowMessage(TEXT_ENDED_EARLY);
            return false;
        }
    } catch (const CFileError& error) {
        m_ui.ReportFileError(error);
        return false;
    }
    return true;
}

void CEditCommands::Copy(ECopy format) {
    const CSelection& selection = m_view.Selection();
    // An empty selection copies the single byte under the caret; a caret off the file gives a
    // negative start, refused before reading.
    const int64_t start = selection.IsEmpty() ? m_view.Panes().CaretFilePos() : selection.Start();
    const int64_t length = selection.IsEmpty() ? 1 : selection.Length();
    // The limit is checked before reading, so a 20 MiB selection is refused without touching the
    // file.
    if (length > COPY_LIMIT) {
        m_ui.ShowMessage(Text(
            QString::fromUtf8(TEXT_TOO_LARGE_TO_COPY).arg(Number(length), Number(COPY_LIMIT))));
        return;
    }
    std::vector<unsigned char> bytes;
    if (start < 0 || !ReadShown(start, length, bytes))
        return;
    // The plain copy command takes the focused pane's form: characters from the character pane,
    // hex everywhere else.
    if (format == ECopy::Pane)
        format = m_view.IsCharPaneFocused() ? ECopy::Text : ECopy::Hex;
    QString text;
    switch (format) {
    case ECopy::Base64:
        // Base64 comes from Qt; every other format goes through CCopyFormats.
        text = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()))
                                       .toBase64());
        break;
    case ECopy::Text:
        text = QString::fromStdString(CCopyFormats::Format(CCopyFormats::EFormat::Text, bytes));
        break;
    case ECopy::CArray:
        text = QString::fromStdString(CCopyFormats::Format(CCopyFormats::EFormat::CArray, bytes));
        break;
    case ECopy::Python:
        text = QString::fromStdString(CCopyFormats::Format(CCopyFormats::EFormat::Python, bytes));
        break;
    // Pane was resolved above and cannot reach here; the label only covers every enum value.
    case ECopy::Pane:
    case ECopy::Hex:
        text = QString::fromStdString(CCopyFormats::Format(CCopyFormats::EFormat::Hex, bytes));
        break;
    }
    QGuiApplication::clipboard()->setText(text);
}

void CEditCommands::Paste(EPaste form) {
    const QString text = QGuiApplication::clipboard()->text();
    // This counts UTF-16 units of the raw text before any conversion, so a huge clipboard is
    // refused before it is copied out again.
    if (text.size() > PASTE_TEXT_LIMIT) {
        m_ui.ShowMessage(CPasteParser::TooMuchText(PASTE_LIMIT));
        return;
    }
    if (form == EPaste::Pane)
        form = m_view.IsCharPaneFocused() ? EPaste::Text : EPaste::Hex;
    const std::u32string chars(text.toStdU32String());
    std::vector<unsigned char> bytes;
    std::string error;
    // The parsers refuse a text that would give more than PASTE_LIMIT bytes, so the document never
    // gets more than that at once.
    const auto limit = static_cast<size_t>(PASTE_LIMIT);
    const bool parsed = form == EPaste::Text ? CPasteParser::ParseText(chars, limit, bytes, error)
                        : form == EPaste::Base64
                            ? CPasteParser::ParseBase64(chars, limit, bytes, error)
                            : CPasteParser::ParseHex(chars, limit, bytes, error);
    if (!parsed) {
        m_ui.ShowMessage(error);
        return;
    }
    // Over the selection from its start, else from the caret on.
    const CSelection& selection = m_view.Selection();
    const int64_t pos = selection.IsEmpty() ? m_view.Panes().CaretPlace() : selection.Start();
    if (pos < 0)
        return;
    // On a refusal the message gives how many bytes still fit, never below 0: 5 bytes at position
    // 98 of a 100-byte file give "nur noch 2".
    if (!m_doc.SetBytes(pos, bytes)) {
        m_ui.ShowMessage(Text(QString::fromUtf8(TEXT_PAST_THE_END)
                                  .arg(Number(static_cast<int64_t>(bytes.size())), Number(pos),
                                       Number(std::max<int64_t>(0, m_doc.m_nFileLength - pos)))));
        return;
    }
    // Only a successful write refreshes the views.
    m_doc.UpdateAllViews(HINT_BYTES_CHANGED);
}

void CEditCommands::OnSelectAll() {
    m_view.SetSelection({0, m_doc.m_nFileLength});
}

void CEditCommands::OnSelectRange() {
    const CSelection& selection = m_view.Selection();
    // A caret off the file is taken as 0 so that the dialog still has a start to offer.
    const int64_t caret = std::max<int64_t>(0, m_view.Panes().CaretFilePos());
    const CSelection initial = selection.IsEmpty() ? CSelection::Range(caret, 1) : selection;
    // The profile's address setting decides whether the fields start in hex.
    const bool hex = m_profile.GetInt(PROFILE_PARAM, PROFILE_ADR_HEX, 0) != 0;
    m_pRangeDialog = new CDlgSelectRange(
        m_doc.m_nFileLength, initial, hex,
        [this](const std::string& text) { m_ui.ShowMessage(text); }, &m_window);
    // With the dialog deleted on close, m_pRangeDialog becomes nullptr through its QPointer.
    m_pRangeDialog->setAttribute(Qt::WA_DeleteOnClose);
    CDlgSelectRange* dialog = m_pRangeDialog;
    // The dialog is the connection's context, so the handler goes with it; the document may have
    // closed meanwhile, hence the IsOpen check.
    QObject::connect(dialog, &CDlgSelectRange::accepted, dialog, [this, dialog] {
        if (!m_doc.IsOpen())
            return;
        const CSelection range = dialog->Range();
        // The view first shows the range's start, then selects the range.
        m_view.ShowByte(range.Start());
        m_view.SetSelection(range);
    });
    // Window-modal without a nested event loop: nothing else can change the document meanwhile.
    dialog->open();
}

bool CEditCommands::CanSelectBetweenMarks() const {
    CSelection range;
    const int64_t caret = m_view.Panes().CaretFilePos();
    // The range is computed only to learn whether one exists, and then dropped.
    return m_doc.IsOpen() && caret >= 0 && CSelection::BetweenMarks(m_doc.GetMarks(), caret, range);
}

void CEditCommands::OnSelectBetweenMarks() {
    CSelection range;
    // The caret is passed as it is; the enabling rule already required it to stand on a file byte.
    if (CSelection::BetweenMarks(m_doc.GetMarks(), m_view.Panes().CaretFilePos(), range))
        m_view.SetSelection(range);
}

void CEditCommands::OnSaveRange() {
    const CSelection& selection = m_view.Selection();
    // The enabling rule keeps this from running with an empty selection.
    m_doc.OnSaveRangeAs(selection.Start(), selection.Length());
}

void CEditCommands::OnChecksums() {
    const CSelection& selection = m_view.Selection();
    // With no selection the checksums cover the whole file, from 0 for the file's length, and the
    // dialog is told so.
    const bool whole = selection.IsEmpty();
    const int64_t start = whole ? 0 : selection.Start();
    const int64_t length = whole ? m_doc.m_nFileLength : selection.Length();
    // Read through a name of the open file of its own: the pass does not share the
    // document's descriptor, which goes when another file is opened.
    m_pChecksums = new CDlgChecksums(m_doc.m_file.OpenName(), start, length, whole,
                                     m_doc.ChangesIn(start, length), &m_window);
    m_pChecksums->setAttribute(Qt::WA_DeleteOnClose);
    // open returns at once, so the dialog is already showing when its pass starts.
    m_pChecksums->open();
    m_pChecksums->Start();
}
