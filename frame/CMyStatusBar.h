#pragma once

#include <QLabel>
#include <QStatusBar>
#include <QString>

#include <array>
#include <cstdint>

class CProfileStore;

// The status bar: the prompt pane ("Bereit" while idle) and three fixed panes with the file
// position under the mouse, the file length and the number of marks. Position and length
// follow the display options of the profile, read at every call.
class CMyStatusBar : public QStatusBar {
    Q_OBJECT
public:
    // The number panes, by their place after the prompt pane.
    enum Pane { PANE_POS = 1, PANE_LEN = 2, PANE_MARKS = 3 };

    explicit CMyStatusBar(CProfileStore& profile, QWidget* parent = nullptr);

    // -1 empties the pane.
    void ShowPosition(int64_t pos);
    void ShowLength(int64_t length);
    void ShowMarkCount(int64_t count);
    // The start and the length of the chosen bytes, in the bases of the position and the
    // length; the pane is there only while bytes are chosen (start -1: none).
    void ShowSelection(int64_t start, int64_t length);
    [[nodiscard]] QLabel* SelectionLabel() const { return m_pSelection; }

    [[nodiscard]] QString PaneText(Pane pane) const;
    // The tooltip as it would be shown now: it names the number base in use.
    [[nodiscard]] QString PaneToolTip(Pane pane) const;
    [[nodiscard]] QLabel* PaneLabel(Pane pane) const;
    [[nodiscard]] QString IdleText() const;

    // A message in the prompt pane that stays until the user's next key, click or wheel turn
    // in the window, as a prompt goes when the pointer leaves its item; then "Bereit" is back.
    void ShowNote(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetPane(Pane pane, const QString& text);
    static QString FormatNumber(int64_t value, bool bHex);
    [[nodiscard]] bool OptionSet(const char* key) const;
    void EndNote();

    CProfileStore& m_profile;
    QLabel* m_pIdle;
    QLabel* m_pSelection;
    std::array<QLabel*, 3> m_apPanes{};
    // The note shown, while it is shown.
    QString m_strNote;
};
