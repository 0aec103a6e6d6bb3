// Times one "Speichern unter" of a data file, or with START and LENGTH one "Bereich speichern
// unter" of that range, with changes spread evenly over what is copied:
//   bench_saveas [--check] DATA TARGET CHANGES [START LENGTH]
// Prints the seconds of the copy alone; with --check it checks the length and the changed bytes
// of the copy afterwards (once, outside the rounds a script times as whole commands).
#include "doc/CPyxwellDoc.h"
#include "platform/CFileError.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    const bool check = argc > 1 && std::strcmp(argv[1], "--check") == 0;
    if (check) {
        --argc;
        ++argv;
    }
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr, "usage: bench_saveas [--check] DATA TARGET CHANGES [START LENGTH]\n");
        return 2;
    }
    const int64_t changes = std::atoll(argv[3]);
    CPyxwellDoc doc;
    if (!doc.OpenFile(argv[1]) || doc.m_nFileLength == 0 || changes <= 0) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    const bool range = argc == 6;
    const int64_t start = range ? std::atoll(argv[4]) : 0;
    const int64_t length = range ? std::atoll(argv[5]) : doc.m_nFileLength;
    if (start < 0 || length <= 0 || start > doc.m_nFileLength - length) {
        std::fprintf(stderr, "the range lies outside %s\n", argv[1]);
        return 1;
    }
    const int64_t spacing = length / changes;
    for (int64_t i = 0; i < changes; ++i)
        doc.SetByte(start + i * spacing + spacing / 2, static_cast<int>(i & 0xFF));

    const auto begin = std::chrono::steady_clock::now();
    try {
        if (!(range ? doc.SaveRange(argv[2], start, length) : doc.OnSaveDocument(argv[2])))
            return 1;
    } catch (const CFileError& error) {
        std::fprintf(stderr, "%s\n", error.Text().c_str());
        return 1;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;

    if (!check) {
        std::printf("%.4f\n", took.count());
        return 0;
    }
    const int fd = ::open(argv[2], O_RDONLY | O_CLOEXEC);
    for (int64_t i = 0; fd >= 0 && i < changes; ++i) {
        unsigned char byte = 0;
        if (::pread(fd, &byte, 1, i * spacing + spacing / 2) != 1 || byte != (i & 0xFF)) {
            std::fprintf(stderr, "copy differs at change %lld\n", static_cast<long long>(i));
            return 1;
        }
    }
    if (fd < 0 || ::lseek(fd, 0, SEEK_END) != length) {
        std::fprintf(stderr, "copy has the wrong length\n");
        return 1;
    }
    ::close(fd);
    std::printf("%.4f\n", took.count());
    return 0;
}
