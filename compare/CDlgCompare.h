#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Vergleichen mit": the file to compare the open one with, and whether its differences
// replace the marks or join them. The comparison itself runs once the dialog is accepted.
class CDlgCompare : public QDialog {
    Q_OBJECT
public:
    // Asks for a file with the file dialog; false when cancelled.
    using BrowseHandler = std::function<bool(std::string& chosen)>;

    explicit CDlgCompare(QWidget* parent);

    void SetBrowseHandler(BrowseHandler handler) { m_fnBrowse = std::move(handler); }
    // Before each showing: whether the open file has unsaved changes, which are compared too.
    void Prepare(bool bHasChanges);

    // The chosen file, as a path of the file system.
    [[nodiscard]] std::string Path() const;
    [[nodiscard]] bool Replace() const;

    [[nodiscard]] QLineEdit* PathField() const { return m_pPath; }
    [[nodiscard]] QPushButton* BrowseButton() const { return m_pBrowse; }
    [[nodiscard]] QRadioButton* ReplaceMode() const { return m_pReplace; }
    [[nodiscard]] QRadioButton* AddMode() const { return m_pAdd; }
    [[nodiscard]] QLabel* ChangedNote() const { return m_pChanged; }
    [[nodiscard]] QPushButton* CompareButton() const { return m_pCompare; }

    // "Vergleichen": only with a file named.
    void accept() override;

private:
    void OnBrowse();

    QLineEdit* m_pPath;
    QPushButton* m_pBrowse;
    QRadioButton* m_pReplace;
    QRadioButton* m_pAdd;
    QLabel* m_pChanged;
    QPushButton* m_pCompare;
    BrowseHandler m_fnBrowse;
};
