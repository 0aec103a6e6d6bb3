#pragma once

// Sections and keys of the profile, the defaults their readers pass, and what the user is
// told when it cannot be written.
constexpr const char* PROFILE_PARAM = "Param";
constexpr const char* PROFILE_ADR_HEX = "AdrHex";
constexpr const char* PROFILE_FLACH = "Flach";
constexpr const char* PROFILE_HEX_LEN = "HexLen";
// The value inspector reads its integers and floating-point numbers big-endian.
constexpr const char* PROFILE_BIG_ENDIAN = "BigEndian";
constexpr const char* PROFILE_WINDOW = "Pyxwell";
constexpr const char* PROFILE_X = "X";
constexpr const char* PROFILE_Y = "Y";
constexpr const char* PROFILE_CX = "CX";
constexpr const char* PROFILE_CY = "CY";
constexpr const char* PROFILE_MAXIMIZE = "Maximize";
// Whether the overview strip is shown beside the view: 1 (the default) or 0.
constexpr const char* PROFILE_UEBERSICHT = "Uebersicht";
constexpr const char* PROFILE_SUCHEN = "Suchen";
constexpr const char* PROFILE_VERZEICHNIS = "Verzeichnis";
// The window rectangle's keys read this when missing: "let the window system decide".
constexpr int CW_USEDEFAULT = -2147483647 - 1;
// %1 is the profile's path.
constexpr const char* TEXT_PROFILE_NOT_SAVED =
    "Die Einstellungen konnten nicht in %1 gespeichert werden.";
