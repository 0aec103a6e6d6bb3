// The checksums of a file as "Prüfsummen ..." computes them, printed as the dialog's
// "Kopieren" puts them on the clipboard:
//   bench_hash sha256|all FILE
#include "doc/CCopyProgress.h"
#include "edit/CChecksums.h"
#include "edit/CRangeReader.h"
#include "platform/CFileError.h"
#include "platform/CPosixFile.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "sha256") != 0 && std::strcmp(argv[1], "all") != 0)) {
        std::fprintf(stderr, "usage: %s sha256|all FILE\n", argv[0]);
        return 2;
    }
    const unsigned algorithms =
        std::strcmp(argv[1], "all") == 0 ? CChecksums::ALL : CChecksums::SHA256;
    try {
        CPosixFile file;
        file.OpenRead(argv[2]);
        CRangeReader reader(file, 0, file.Length(), {});
        CCopyProgress progress;
        std::vector<CChecksums::SValue> values;
        if (CChecksums::Compute(reader, algorithms, progress, values) != CChecksums::EResult::Done)
            return 1;
        std::fputs(CChecksums::Lines(values).c_str(), stdout);
    } catch (const CFileError& error) {
        std::fprintf(stderr, "%s\n", error.Text().c_str());
        return 1;
    }
    return 0;
}
