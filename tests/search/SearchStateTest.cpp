/*
 * Drives CSearchState through scripted event sequences and checks it after each step. The events
 * are starting a pass, Abbrechen, a close request and a pass ending. The checks cover the state,
 * m_bStayOpen and the answer from CloseRequest or EndPass.
 */
#include "search/CSearchState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum class Event { Suchen, Abbrechen, Close, PassEnds };

// One event and what must hold once it has been handled.
struct Step {
    Event event;
    int state;     // afterwards
    bool stayOpen; // afterwards
    bool answer;   // Close: the window may go now; PassEnds: the window closes now
};

struct StateCase {
    const char* name;
    std::vector<Step> steps;
};

TEST(SearchState, FollowsTheTableOfStatesAndEvents) {
    // In "close after Abbrechen", Abbrechen sets m_bStayOpen, and a later close request clears it
    // while the pass is still stopping. EndPass then answers true, so the window closes.
    const StateCase cases[] = {
        {"idle",
         {{Event::Abbrechen, SEARCH_IDLE, false, false}, {Event::Close, SEARCH_IDLE, false, true}}},
        {"pass runs to its end",
         {{Event::Suchen, SEARCH_RUNNING, false, false},
          {Event::PassEnds, SEARCH_IDLE, false, false}}},
        {"Abbrechen",
         {{Event::Suchen, SEARCH_RUNNING, false, false},
          {Event::Abbrechen, SEARCH_STOPPING, true, false},
          {Event::Abbrechen, SEARCH_STOPPING, true, false},
          {Event::PassEnds, SEARCH_IDLE, false, false}}},
        {"close",
         {{Event::Suchen, SEARCH_RUNNING, false, false},
          {Event::Close, SEARCH_STOPPING, false, false},
          {Event::Abbrechen, SEARCH_STOPPING, false, false},
          {Event::Close, SEARCH_STOPPING, false, false},
          {Event::PassEnds, SEARCH_IDLE, false, true},
          {Event::Close, SEARCH_IDLE, false, true}}},
        {"close after Abbrechen",
         {{Event::Suchen, SEARCH_RUNNING, false, false},
          {Event::Abbrechen, SEARCH_STOPPING, true, false},
          {Event::Close, SEARCH_STOPPING, false, false},
          {Event::PassEnds, SEARCH_IDLE, false, true}}},
    };
    for (const StateCase& c : cases) {
        // A fresh object per case, so every sequence starts idle and no case sees another's flags.
        CSearchState state;
        int n = 0;
        for (const Step& step : c.steps) {
            // Suchen and Abbrechen return nothing, so their answer stays false, matching the false
            // in their rows.
            bool answer = false;
            switch (step.event) {
            case Event::Suchen:
                state.BeginPass();
                break;
            case Event::Abbrechen:
                state.Abbrechen();
                break;
            case Event::Close:
                answer = state.CloseRequest();
                break;
            case Event::PassEnds:
                answer = state.EndPass();
                break;
            }
            // The case name and step index identify the failing row.
            EXPECT_EQ(state.State(), step.state) << c.name << " step " << n;
            EXPECT_EQ(state.m_bStayOpen, step.stayOpen) << c.name << " step " << n;
            EXPECT_EQ(answer, step.answer) << c.name << " step " << n;
            ++n;
        }
    }
}

} // namespace
