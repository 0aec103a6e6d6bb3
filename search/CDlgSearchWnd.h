#pragma once

#include <QDialog>

#include <array>

class CEditHexSuch;
class CHitList;
class CNeuListCtrl;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

// The window of the search dialog: its controls in the template's arrangement and tab order.
// It turns the close box and Escape into a close request that the dialog decides on, and keeps
// Enter from closing it; everything else the dialog (CDlgSearch) does with the controls.
class CDlgSearchWnd : public QDialog {
    Q_OBJECT
public:
    static constexpr int HEX_FIELDS = 12;
    static constexpr int TEXT_LIMIT = 128;

    // The result list shows `hits`.
    CDlgSearchWnd(CHitList& hits, QWidget* parent);

    // Checks the mode button of `nMode` (0 ASCII, 1 Hex); any other value checks neither.
    void SetMode(int nMode);

    QLineEdit* m_pEditDirs = nullptr;
    QPushButton* m_btnWaehlen = nullptr;
    QCheckBox* m_pCheckSubdirs = nullptr;
    QLineEdit* m_pEditPatterns = nullptr;
    QRadioButton* m_pRadioAscii = nullptr;
    QRadioButton* m_pRadioHex = nullptr;
    QLineEdit* m_pEditText = nullptr;
    QCheckBox* m_pCheckCase = nullptr;
    std::array<CEditHexSuch*, HEX_FIELDS> m_hexFields{};
    QProgressBar* m_progress = nullptr;
    QLabel* m_txtFortschritt = nullptr;
    QLabel* m_txtDateiname = nullptr;
    QPushButton* m_btnSuchen = nullptr;
    QPushButton* m_btnAnzeigen = nullptr;
    QPushButton* m_btnAbbrechen = nullptr;
    CNeuListCtrl* m_list = nullptr;

public slots:
    void accept() override;
    void reject() override;

signals:
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls(CHitList& hits);
    void SetTabOrder();
};
