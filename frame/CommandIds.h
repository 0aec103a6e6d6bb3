#pragma once

// Command ids of the menu, the toolbar and the accelerator table. They identify each command
// and its record in the main window's command table.
constexpr int ID_DATEIANFANG = 32771;
constexpr int ID_DATEIENDE = 32772;
constexpr int ID_NAECHSTE_SEITE = 32773;
constexpr int ID_VORHERIGE_SEITE = 32774;
constexpr int ID_PARAMETER = 32775;
constexpr int ID_ZEIGE_POSITION = 32776;
constexpr int ID_ALT_DARSTELLUNG = 32781;
constexpr int ID_MARKIERUNG = 32782;
constexpr int ID_MARK_EINLESEN = 32783;
constexpr int ID_MARK_WEGSCHREIBEN = 32784;
constexpr int ID_MARK_ALLE_ENTFERNEN = 32785;
constexpr int ID_SUCHEN = 32786;
constexpr int ID_MARK_ERSTE = 32787;
constexpr int ID_MARK_VORHERIGE = 32788;
constexpr int ID_MARK_NAECHSTE = 32789;
constexpr int ID_MARK_LETZTE = 32790;
constexpr int ID_POSITION_EINGEBEN = 32791;
constexpr int ID_IN_DATEI_SUCHEN = 32792;
constexpr int ID_VERGLEICHEN = 32793;
constexpr int ID_VERGLEICH_BEENDEN = 32794;
constexpr int ID_UEBERSICHT = 32810;
// "Kopieren als": one command per text put on the clipboard.
constexpr int ID_KOPIEREN_HEX = 32795;
constexpr int ID_KOPIEREN_TEXT = 32796;
constexpr int ID_KOPIEREN_C_ARRAY = 32797;
constexpr int ID_KOPIEREN_BASE64 = 32798;
constexpr int ID_KOPIEREN_PYTHON = 32799;
constexpr int ID_BEREICH_AUSWAEHLEN = 32800;
constexpr int ID_MARKIERUNG_BIS_MARKIERUNG = 32801;
constexpr int ID_BEREICH_SPEICHERN = 32802;
constexpr int ID_PRUEFSUMMEN = 32803;
// "Einfügen als": one command per form the clipboard's text is read in.
constexpr int ID_EINFUEGEN_HEX = 32820;
constexpr int ID_EINFUEGEN_TEXT = 32821;
constexpr int ID_EINFUEGEN_BASE64 = 32822;
// "Adressen hexadezimal" in "Ansicht": the address option of the profile.
constexpr int ID_ADRESSEN_HEX = 32823;

constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE_AS = 57604;
// The recent-file entries take the ids from here on, one per entry.
constexpr int ID_FILE_MRU_FILE1 = 57616;
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_SELECT_ALL = 57642;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_EDIT_REDO = 57644;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;
constexpr int ID_VIEW_TOOLBAR = 59392;
constexpr int ID_VIEW_STATUS_BAR = 59393;
