#include "fuzzers/FuzzTargets.h"

#include "app/CVersionInfo.h"

// Any file may be asked for its version note: a damaged ELF file has none.
int FuzzVersion(const uint8_t* data, size_t size) {
    const std::string path = FuzzScratchFile("program", data, size);
    const std::string text = GetFileVersionText(path.c_str());
    const auto info = CVersionInfo::Read(path.c_str());
    FuzzCheck(info.has_value() ? text == info->FileVersionText() : text.empty(),
              "version text differs from the record");
    return 0;
}
