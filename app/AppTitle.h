#pragma once

// The program's name as its windows and message boxes show it in their title.
constexpr const char* APP_TITLE = "Pyxwell";
