// The checksums of a file as "Prüfsummen ..." computes them, printed as the dialog's
// "Kopieren" puts them on the clipboard:
//   bench_hash sha256|all FILE
#include "edit/CChecksums.h"
#include "platform/CFileError.h"
#include "platform/CPosixFile.h"
#include "task/CTaskOf.h"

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
        CTaskOf<CChecksums::SResult> task;
        CChecksums::Start(task, {argv[2], 0, file.Length(), {}}, algorithms);
        const CChecksums::SResult result = task.Take();
        if (result.outcome != ETaskOutcome::Done)
            return 1;
        std::fputs(CChecksums::Lines(result.values).c_str(), stdout);
    } catch (const CFileError& error) {
        std::fprintf(stderr, "%s\n", error.Text().c_str());
        return 1;
    }
    return 0;
}
