/*
 * Restores the main window's rectangle from the profile's window section and writes it back when
 * the window closes. Restore reads four integers, picks the screen the stored corner lies on,
 * works out a default size, and lets FitWindowRect decide between placing the window and only
 * sizing it. Save writes the normal rectangle and the maximized flag under the same keys.
 */
#include "frame/CFramePlacement.h"

#include "app/ProfileKeys.h"
#include "frame/WindowRect.h"
#include "platform/CProfileStore.h"

#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

void CFramePlacement::Restore(QWidget& window, int barsWidth) {
    // A missing key yields CW_USEDEFAULT, which goes unchanged to FitWindowRect.
    const int x = m_profile.GetInt(PROFILE_WINDOW, PROFILE_X, CW_USEDEFAULT);
    const int y = m_profile.GetInt(PROFILE_WINDOW, PROFILE_Y, CW_USEDEFAULT);
    const int cx = m_profile.GetInt(PROFILE_WINDOW, PROFILE_CX, CW_USEDEFAULT);
    const int cy = m_profile.GetInt(PROFILE_WINDOW, PROFILE_CY, CW_USEDEFAULT);
    // The screen the stored position lies on, else the window's own.
    const QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    // screenAt gives null when the stored corner lies on none of the current screens.
    if (screen == nullptr)
        screen = window.screen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int minWidth = window.minimumWidth();
    const int minHeight = window.minimumHeight();
    // The window system's choice of size: three quarters of the screen, but wide enough for
    // the bars side by side where the screen allows it.
    const int bars = barsWidth + 16;
    // Example: an area 1280 wide with bars of 1100 weighs 960 against min(1116, 1280) = 1116 and
    // takes 1116. On an area 1000 wide the bars are capped at 1000, which wins over 750.
    const int defaultWidth =
        std::max({minWidth, area.width() * 3 / 4, std::min(bars, area.width())});
    const int defaultHeight = std::max(minHeight, area.height() * 3 / 4);
    const WindowPlacement placement =
        FitWindowRect(x, y, cx, cy, {area.x(), area.y(), area.width(), area.height()}, minWidth,
                      minHeight, defaultWidth, defaultHeight);
    const WindowRect& rect = placement.rect;
    // When placed, position and size both come from the fit; otherwise only the size is set and
    // the window system picks the position.
    if (placement.bPlaced)
        window.setGeometry(rect.x, rect.y, rect.width, rect.height);
    else
        window.resize(rect.width, rect.height);
}

void CFramePlacement::Save(const QWidget& window) {
    const QRect normal = window.normalGeometry();
    // An invalid normal rectangle writes nothing, the maximized flag included, so the previous
    // values stay.
    if (!normal.isValid())
        return;
    m_profile.WriteInt(PROFILE_WINDOW, PROFILE_X, normal.x());
    m_profile.WriteInt(PROFILE_WINDOW, PROFILE_Y, normal.y());
    m_profile.WriteInt(PROFILE_WINDOW, PROFILE_CX, normal.width());
    m_profile.WriteInt(PROFILE_WINDOW, PROFILE_CY, normal.height());
    m_profile.WriteInt(PROFILE_WINDOW, PROFILE_MAXIMIZE, window.isMaximized() ? 1 : 0);
}
