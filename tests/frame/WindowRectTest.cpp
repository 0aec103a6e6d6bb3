/*
 * Checks how FitWindowRect turns a stored window position and size into a rectangle inside the
 * available screen area. It uses the least size for anything smaller and the default size when a
 * dimension is missing, and bPlaced tells whether a stored place was used.
 */
#include "frame/WindowRect.h"

#include "app/CPyxwellApp.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Least and default sizes passed to every call below.
constexpr int MIN_W = 474;
constexpr int MIN_H = 300;
constexpr int DEF_W = 1200;
constexpr int DEF_H = 700;

TEST(WindowRectTest, StoredValuesGiveAWindowOnTheScreen) {
    // A screen whose available area starts beside a panel at the left and below one at the top.
    const WindowRect screen{60, 30, 1860, 1050};
    // Worked examples use a screen ending at 1920 by 1080. A window at 5000,5000 sized 800 by 600
    // moves to 1920-800 = 1120 and 1080-600 = 480. A place near INT_MAX whose right edge overflows
    // int still lands at 1920-1000 = 920 and 1080-1000 = 80.
    const struct {
        const char* name;
        int x, y, cx, cy;
        WindowRect expected;
        bool bPlaced;
    } cases[] = {
        {"fits: unchanged", 100, 80, 800, 600, {100, 80, 800, 600}, true},
        {"nothing stored",
         CW_USEDEFAULT,
         CW_USEDEFAULT,
         CW_USEDEFAULT,
         CW_USEDEFAULT,
         {60, 30, DEF_W, DEF_H},
         false},
        {"size without place", CW_USEDEFAULT, 5, 800, 600, {60, 30, 800, 600}, false},
        {"place without height: default size",
         100,
         80,
         800,
         CW_USEDEFAULT,
         {100, 80, DEF_W, DEF_H},
         true},
        {"largest int size", 0, 0, INT_MAX, INT_MAX, {60, 30, 1860, 1050}, true},
        {"beyond the right and bottom", 5000, 5000, 800, 600, {1120, 480, 800, 600}, true},
        {"x + cx past 32 bits", 2147483000, 2147483000, 1000, 1000, {920, 80, 1000, 1000}, true},
        {"negative place", -5000, INT_MIN + 1, 800, 600, {60, 30, 800, 600}, true},
        {"negative size", 100, 80, -20, INT_MIN + 1, {100, 80, MIN_W, MIN_H}, true},
        {"smaller than the least size", 100, 80, 100, 100, {100, 80, MIN_W, MIN_H}, true},
        {"zero size", 100, 80, 0, 0, {100, 80, MIN_W, MIN_H}, true},
        {"partly above and left", 0, 0, 800, 600, {60, 30, 800, 600}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowPlacement placement =
            FitWindowRect(c.x, c.y, c.cx, c.cy, screen, MIN_W, MIN_H, DEF_W, DEF_H);
        EXPECT_EQ(placement.rect, c.expected);
        EXPECT_EQ(placement.bPlaced, c.bPlaced);
    }
}

// A 400 by 250 screen is smaller than the least size of 474 by 300, and the screen wins.
TEST(WindowRectTest, AScreenBelowTheLeastSizeGivesTheScreen) {
    const WindowPlacement placement =
        FitWindowRect(10, 10, 800, 600, WindowRect{0, 0, 400, 250}, MIN_W, MIN_H, DEF_W, DEF_H);
    EXPECT_EQ(placement.rect, (WindowRect{0, 0, 400, 250}));
}

} // namespace
