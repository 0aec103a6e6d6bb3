// Times the hex view at a 1920 × 1080 client area: a page flip (the next page loaded, every
// field filled, the whole view painted into an image) against the same page as a grid of
// QLineEdit widgets and as plain text lines drawn with one painter; and a size change that
// rebuilds the fields. "measure FILE" prints shell assignments of seconds per operation for
// benchmarks/view.sh.
#include "doc/CPyxwellDoc.h"
#include "doc/Hints.h"
#include "platform/CProfileStore.h"
#include "view/CPyxwellView.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int WIDTH = 1920;
constexpr int HEIGHT = 1080;
constexpr int FLIPS = 60;
constexpr int GRID_FLIPS = 20;
constexpr int RESIZES = 60;
// One marked position in this many, so that coloured cells are part of every page.
constexpr int64_t MARK_EVERY = 37;

using Clock = std::chrono::steady_clock;

// Returns the seconds since `since` as a double; each timed loop divides it by its own count to
// get seconds per operation.
double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The monospaced 13-pixel font that both the QLineEdit grid and the plain-text painter draw with,
// so that their glyph work is comparable.
QFont ViewFont() {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(13);
    return font;
}

// Goes to the next page, or wraps to the first page when there is no next one, so that 60 flips
// keep loading pages even in a file of only a few pages.
void NextPage(CPyxwellDoc& doc) {
    doc.MoveTo(doc.CanMove(POS_NEXT) ? POS_NEXT : POS_FIRST, true);
}

// Two upper-case hex digits, zero-padded; for example 10 gives "0A" and 255 gives "FF".
QString HexPair(unsigned char b) {
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

// The position in decimal, padded with zeros to at least eight digits; for example 4096 gives
// "00004096". Longer values keep all their digits.
QString Address(int64_t value) {
    return QStringLiteral("%1").arg(value, 8, 10, QLatin1Char('0'));
}

// Bytes 0x00 to 0x20 and 0x7F to 0x9F are shown as '.'. Every other byte becomes the character of
// the same code, read as Latin-1.
QChar Shown(unsigned char b) {
    return b == 0 || (b >= 9 && b <= 13) || b == 0x20 || b < 0x20 || (b >= 0x7F && b < 0xA0)
               ? QLatin1Char('.')
               : QChar(b);
}

// The naive design: one QLineEdit per field, laid out like the view's fields.
class LineEditGrid : public QWidget {
public:
    // Builds one address field, bpl hex cells and one text field for each line, at the view
    // layout's rectangles. The hex cells go in page order (index k * bpl + j), so Fill can index
    // them by page offset. Each cell's colour starts as 0, the default base.
    LineEditGrid(const CViewLayout& layout, QWidget* parent) : QWidget(parent) {
        setFont(ViewFont());
        const int lines = layout.GetLines();
        const int bpl = layout.GetBytesPerLine();
        // Every edit is a child of the grid, so the grid's Qt parent deletes them with it.
        const auto place = [this](const CFieldRect& r) {
            auto* edit = new QLineEdit(this);
            edit->setGeometry(r.left, r.top, r.Width(), r.Height());
            return edit;
        };
        for (int k = 0; k < lines; ++k) {
            QLineEdit* adr = place(layout.AdrRect(k));
            adr->setReadOnly(true);
            m_adr.push_back(adr);
            for (int j = 0; j < bpl; ++j) {
                QLineEdit* cell = place(layout.HexRect(k * bpl + j));
                cell->setMaxLength(2);
                m_hex.push_back(cell);
                m_colour.push_back(0);
            }
            m_asc.push_back(place(layout.AscRect(k)));
        }
        m_bpl = bpl;
        // The 256 digit pairs are formatted once here, so Fill only looks them up.
        for (int b = 0; b < 256; ++b)
            m_pairs.push_back(HexPair(static_cast<unsigned char>(b)));
    }

    // Writes the current page into the widgets. Cells at or past m_nPageBytes are emptied and
    // disabled. A line with no valid byte gets an empty address and a disabled text field.
    void Fill(const CPyxwellDoc& doc) {
        const auto valid = static_cast<int>(doc.m_nPageBytes);
        for (size_t k = 0; k < m_asc.size(); ++k) {
            QString chars;
            for (int j = 0; j < m_bpl; ++j) {
                const int i = static_cast<int>(k) * m_bpl + j;
                QLineEdit* cell = m_hex[static_cast<size_t>(i)];
                const bool ok = i < valid;
                const unsigned char b = doc.m_abPage[static_cast<size_t>(i)];
                cell->setText(ok ? m_pairs[b] : QString());
                cell->setEnabled(ok);
                // 0 is the default base, 1 a changed byte and 2 a marked byte. A changed byte
                // shows as changed even when it is also marked.
                const int colour = !ok ? 0 : doc.IsByteChanged(i) ? 1 : doc.IsByteMarked(i) ? 2 : 0;
                // A palette is set only when a cell's colour differs from the one it last had.
                // Cells whose state stays the same across flips are left alone.
                if (colour != m_colour[static_cast<size_t>(i)]) {
                    QPalette pal = cell->palette();
                    pal.setColor(QPalette::Base, colour == 1   ? QColor(255, 128, 128)
                                                 : colour == 2 ? QColor(128, 255, 128)
                                                               : palette().color(QPalette::Base));
                    cell->setPalette(pal);
                    m_colour[static_cast<size_t>(i)] = colour;
                }
                if (ok)
                    chars += Shown(b);
            }
            m_asc[k]->setText(chars);
            m_asc[k]->setEnabled(!chars.isEmpty());
            m_adr[k]->setText(chars.isEmpty()
                                  ? QString()
                                  : Address(doc.m_nPageStart + static_cast<int64_t>(k) * m_bpl));
        }
    }

private:
    int m_bpl = 0;
    std::vector<QLineEdit*> m_adr;
    std::vector<QLineEdit*> m_hex;
    std::vector<QLineEdit*> m_asc;
    // The colour last applied to each hex cell, in the same order as m_hex.
    std::vector<int> m_colour;
    std::vector<QString> m_pairs;
};

// The lower bound: the page as plain text, one drawText per line, from a table of the 256
// digit pairs.
void PaintPlainText(const CPyxwellDoc& doc, const CViewLayout& layout, QImage& image) {
    // Built on the first call only; each entry is a digit pair and a space, such as "0A ".
    static const std::vector<QString> pairs = [] {
        std::vector<QString> all;
        for (int b = 0; b < 256; ++b)
            all.push_back(HexPair(static_cast<unsigned char>(b)) + QLatin1Char(' '));
        return all;
    }();
    QPainter painter(&image);
    // The whole image is cleared on every call, so nothing from the view's earlier render stays
    // under the text.
    painter.fillRect(image.rect(), Qt::white);
    painter.setFont(ViewFont());
    const int bpl = layout.GetBytesPerLine();
    const auto valid = static_cast<int>(doc.m_nPageBytes);
    const int pitch = layout.GetLineHeight() + CViewLayout::GAP_LINE;
    QString line;
    QString chars;
    for (int k = 0; k < layout.GetLines(); ++k) {
        line = Address(doc.m_nPageStart + static_cast<int64_t>(k) * bpl);
        line += QLatin1String("  ");
        chars.clear();
        // The loop stops at the page's valid bytes. Lines past them on a short last page still get
        // their address, but no digits.
        for (int i = k * bpl; i < (k + 1) * bpl && i < valid; ++i) {
            const unsigned char b = doc.m_abPage[static_cast<size_t>(i)];
            line += pairs[b];
            chars += Shown(b);
        }
        line += QLatin1Char(' ');
        line += chars;
        painter.drawText(CViewLayout::MARGIN_LEFT, CViewLayout::MARGIN_TOP + k * pitch + 15, line);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "measure") {
        std::fprintf(stderr, "usage: view_bench measure FILE\n");
        return 2;
    }
    QApplication app(argc, argv);
    // A default profile store, which the view takes.
    CProfileStore profile;
    QWidget top;
    top.resize(WIDTH, HEIGHT);
    CPyxwellDoc doc;
    // The view is a child of `top`, which owns and deletes it.
    auto* view = new CPyxwellView(doc, profile, nullptr, &top);
    view->resize(WIDTH, HEIGHT);
    top.show();
    // Exits with 1 unless the open both reports Opened and leaves the document open.
    if (doc.OpenDocumentFile(argv[2]) != CPyxwellDoc::OpenResult::Opened || !doc.IsOpen()) {
        std::fprintf(stderr, "cannot open %s\n", argv[2]);
        return 1;
    }
    for (int64_t pos = 0; pos < doc.m_nFileLength; pos += MARK_EVERY)
        doc.SetMark(pos, true);
    // Every 111th byte from position 5 is changed. Because 111 is 3 × 37, these positions always
    // lie 5 past a multiple of 37, so a changed byte is never also a marked one. The page
    // therefore shows both colours separately.
    for (int64_t pos = 5; pos < doc.m_nFileLength; pos += 3 * MARK_EVERY)
        doc.SetByte(pos, 0x41);
    doc.UpdateAllViews(HINT_PAGE_LOADED);
    QImage image(WIDTH, HEIGHT, QImage::Format_ARGB32_Premultiplied);
    // A copy of the layout taken at full size. The plain-text painter and the grid keep using it
    // after the view has been resized.
    const CViewLayout layout = view->Panes().Layout();

    // Warm the glyph caches of all three before timing.
    view->render(&image);
    PaintPlainText(doc, layout, image);

    auto start = Clock::now();
    for (int n = 0; n < FLIPS; ++n) {
        NextPage(doc);
        doc.UpdateAllViews(HINT_PAGE_LOADED);
        view->render(&image);
    }
    const double ours = Seconds(start) / FLIPS;

    start = Clock::now();
    for (int n = 0; n < FLIPS; ++n) {
        NextPage(doc);
        PaintPlainText(doc, layout, image);
    }
    const double plain = Seconds(start) / FLIPS;

    // Size changes that each change the bytes per line and the lines: rebuild, reload, fill
    // and paint.
    start = Clock::now();
    for (int n = 0; n < RESIZES; ++n) {
        // Even n gives 1860 × 1020, odd n gives the full 1920 × 1080.
        view->resize(n % 2 == 0 ? WIDTH - 60 : WIDTH, n % 2 == 0 ? HEIGHT - 60 : HEIGHT);
        view->render(&image);
    }
    const double rebuild = Seconds(start) / RESIZES;
    // Back to full size, so the document's page again holds the number of bytes that the copied
    // layout has cells for.
    view->resize(WIDTH, HEIGHT);

    // The view stays registered: the document takes its page size from it.
    view->hide();
    auto grid = std::make_unique<LineEditGrid>(layout, &top);
    grid->resize(WIDTH, HEIGHT);
    grid->show();
    // One untimed fill and render, so the grid's first palette changes and glyph setup stay out of
    // the timing.
    grid->Fill(doc);
    grid->render(&image);
    start = Clock::now();
    for (int n = 0; n < GRID_FLIPS; ++n) {
        NextPage(doc);
        grid->Fill(doc);
        grid->render(&image);
    }
    const double lineEdits = Seconds(start) / GRID_FLIPS;

    // One name=value line each, in seconds per operation.
    std::printf("flip=%.6f\nplain=%.6f\nrebuild=%.6f\nlineedits=%.6f\n", ours, plain, rebuild,
                lineEdits);
    // The number of byte cells on one full page.
    std::printf("cells=%u\n", layout.GetPageBytes());
    return 0;
}
