#pragma once

#include <cstdint>

// The stretches of data of an open file inside [from, to), as the file system tells them with
// SEEK_DATA and SEEK_HOLE, so that the holes of a sparse file are passed over without reading
// them. Where the file system tells no holes (a block device, a file system without them, a
// file of the kernel's own) all of [from, to) is one stretch of data. The walk reads nothing and
// moves only the descriptor's offset: a file may change under it, and one cut short ends the
// walk where it now ends.
class CFileExtents {
public:
    struct SExtent {
        int64_t nStart = 0;
        // Past the stretch's last byte.
        int64_t nEnd = 0;
    };

    CFileExtents(int fd, int64_t from, int64_t to);

    // The stretch of data after the one given last (the first one at or after `from`), cut at
    // `to`. False once only holes are left before `to`, or the file now ends before them.
    bool Next(SExtent& extent);
    // The stretch of data that holds `pos` or, when `pos` lies in a hole, the first one after
    // it, cut to [pos, to); Next goes on after it. False as for Next.
    bool DataFrom(int64_t pos, SExtent& extent);
    // Whether the file system tells where the holes are; false once it did not.
    [[nodiscard]] bool TellsHoles() const { return m_bTellsHoles; }

private:
    // Everything from `pos` to the end of the walk is data.
    bool AllData(int64_t pos, SExtent& extent);
    bool NoMoreData();

    int m_fd;
    int64_t m_nTo;
    int64_t m_nNext;
    bool m_bTellsHoles = true;
};
