#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QShowEvent;

// The modal about box "Info über Pyxwell": icon, program name, the version text the caller
// puts into m_strVersion, and the maker's notice.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // Shown in the version field each time the box is shown.
    std::string m_strVersion;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_pVersion;
};
