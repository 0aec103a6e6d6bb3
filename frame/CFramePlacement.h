#pragma once

class CProfileStore;
class QWidget;

// The main window's rectangle and state in the profile: applied when the window is made,
// written back when it closes.
class CFramePlacement {
public:
    explicit CFramePlacement(CProfileStore& profile) : m_profile(profile) {}

    // Gives `window` the stored rectangle, fitted to the screen (FitWindowRect), never below
    // the window's least size. `barsWidth` is what the bars of the top area need side by side.
    void Restore(QWidget& window, int barsWidth);
    // The window's normal rectangle, and whether it is maximized.
    void Save(const QWidget& window);

private:
    CProfileStore& m_profile;
};
