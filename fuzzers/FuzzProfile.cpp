#include "fuzzers/FuzzTargets.h"

#include "app/CPyxwellApp.h"
#include "platform/CProfileStore.h"

// The profile as another program or a broken disk left it: every key of the program reads
// without harm, and a write changes its own key and nothing that others read.
int FuzzProfile(const uint8_t* data, size_t size) {
    CProfileStore store(FuzzScratchFile("pyxwell.ini", data, size));
    const char* const intKeys[][2] = {
        {PROFILE_PARAM, PROFILE_ADR_HEX}, {PROFILE_PARAM, PROFILE_FLACH},
        {PROFILE_PARAM, PROFILE_HEX_LEN}, {PROFILE_WINDOW, PROFILE_X},
        {PROFILE_WINDOW, PROFILE_Y},      {PROFILE_WINDOW, PROFILE_CX},
        {PROFILE_WINDOW, PROFILE_CY},     {PROFILE_WINDOW, PROFILE_MAXIMIZE},
    };
    for (const auto& key : intKeys)
        (void)store.GetInt(key[0], key[1], CW_USEDEFAULT);
    const std::string dirs = store.GetString(PROFILE_SUCHEN, PROFILE_VERZEICHNIS, "");
    const std::string recent = store.GetString("Recent File List", "File1", "");

    // A value from the input's first line, which must read back as it was written.
    std::string value;
    for (size_t i = 0; i < size && i < 40 && data[i] != '\n' && data[i] != '\r'; ++i)
        value.push_back(static_cast<char>(data[i]));

    FuzzCheck(store.WriteInt(PROFILE_WINDOW, PROFILE_X, -5000), "int write refused");
    FuzzCheck(store.WriteString("Fuzz", "Wert", value), "string write refused");
    FuzzCheck(store.GetInt(PROFILE_WINDOW, PROFILE_X, 0) == -5000, "int not read back");
    FuzzCheck(store.GetString("Fuzz", "Wert", "-") == value, "string not read back");
    FuzzCheck(store.GetString(PROFILE_SUCHEN, PROFILE_VERZEICHNIS, "") == dirs,
              "other key changed");
    FuzzCheck(store.GetString("Recent File List", "File1", "") == recent, "other key changed");

    // A second store on the same file sees what the first wrote.
    CProfileStore other(store.Path());
    FuzzCheck(other.GetString("Fuzz", "Wert", "-") == value, "string not in the file");
    return 0;
}
